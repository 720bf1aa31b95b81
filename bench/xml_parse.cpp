// How fast the stand-in reads XML: a request document as the valuation
// program posts it, a stored transaction record (every record a query
// returns or the books replay is parsed again) and a fixture of 2,000
// records. Prints the median time per parse of each and its throughput.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "qbstandin/xml.h"

using namespace qbstandin;

namespace {

std::string item_ref(int i) {
  return "<ItemRef><ListID>" + std::to_string(0x80000100 + i) + "-1290000000</ListID><FullName>Item " +
         std::to_string(1000 + i) + "</FullName></ItemRef>";
}

std::string adjustment_request() {
  std::string body;
  for (int i = 0; i < 10; ++i)
    body += "<InventoryAdjustmentLineAdd>" + item_ref(i) + "<ValueAdjustment><NewValue>" + std::to_string(100 + i) +
            ".25</NewValue></ValueAdjustment>"
            "</InventoryAdjustmentLineAdd>";
  return "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">"
         "<InventoryAdjustmentAddRq requestID=\"1688\"><InventoryAdjustmentAdd defMacro=\"TxnID:Signature\">"
         "<AccountRef><FullName>Cost of Goods Sold</FullName></AccountRef><TxnDate>2011-03-02</TxnDate>"
         "<CustomerRef><FullName>Marina Cafe</FullName></CustomerRef><Memo>FIFO valuation</Memo>" +
         body + "</InventoryAdjustmentAdd></InventoryAdjustmentAddRq></QBXMLMsgsRq></QBXML>";
}

std::string stored_bill(int n) {
  std::string lines;
  for (int i = 0; i < 5; ++i)
    lines += "<ItemLineRet><TxnLineID>" + std::to_string(n * 10 + i) + "-1290000000</TxnLineID>" +
             item_ref(i + n % 50) + "<Desc>Blue widget &amp; bolt</Desc><Quantity>" + std::to_string(3 + i) +
             "</Quantity><Cost>2.5</Cost><Amount>" + std::to_string(7 + i) + ".50</Amount></ItemLineRet>";
  return "<BillRet><TxnID>" + std::to_string(n) +
         "-1290000000</TxnID><TimeCreated>2011-01-02T10:00:00-05:00"
         "</TimeCreated><TimeModified>2011-01-02T10:00:00-05:00</TimeModified><EditSequence>1290000000"
         "</EditSequence><VendorRef><ListID>80000002-1290000000</ListID><FullName>Coast Wholesale</FullName>"
         "</VendorRef><TxnDate>2011-01-02</TxnDate><RefNumber>B-" +
         std::to_string(n) + "</RefNumber>" + lines + "</BillRet>";
}

std::string fixture() {
  std::string text = "<?xml version=\"1.0\"?>\n<Company>\n";
  for (int i = 0; i < 2000; ++i) text += "  " + stored_bill(i) + "\n";
  return text + "</Company>\n";
}

template <class Parse>
void measure(const char* what, const std::string& text, int repeats, Parse&& parse) {
  std::vector<double> runs;
  size_t sink = 0;
  for (int run = 0; run < 7; ++run) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) sink += parse(text);
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    runs.push_back(took.count() / repeats);
  }
  std::sort(runs.begin(), runs.end());
  const double median = runs[runs.size() / 2];
  std::printf("%-28s %8zu bytes  %10.2f us/parse  %7.1f MB/s  (spread %.2f-%.2f us)%s\n", what, text.size(), median,
              static_cast<double>(text.size()) / median, runs.front(), runs.back(), sink ? "" : " ");
}

}  // namespace

int main() {
  const std::string request = adjustment_request();
  const std::string bill = stored_bill(7);
  const std::string company = fixture();
  measure("request document", request, 20000,
          [](const std::string& t) { return xml::parse_text_document(t).root.children.size(); });
  measure("stored record", bill, 50000, [](const std::string& t) { return xml::parse_element(t).children.size(); });
  measure("fixture of 2,000 records", company, 10,
          [](const std::string& t) { return xml::parse_document(t).root.children.size(); });
  return 0;
}
