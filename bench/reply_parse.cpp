// How much building records costs on top of parsing a reply: a 500-record
// ItemInventoryQueryRs page of about 1 MB (the largest page a paged query
// asks for) parsed into a CQbObjectList, against a bare Xerces-C DOM parse of
// the same bytes. Prints both times and their ratio; the aim is at most 1.5.
#include "Tessel/tessel.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>

XERCES_CPP_NAMESPACE_USE

namespace {

const int kRecords = 500;
const int kRounds = 15;

// One item as QuickBooks writes it: indented, references as aggregates, a
// data extension, and descriptions long enough to make the page ~1 MB.
std::string item(int n) {
  char id[32];
  std::snprintf(id, sizeof id, "8000%04X-1197759876", n);
  std::string name = "Part " + std::to_string(n);
  std::string desc(520, 'x');
  for (size_t i = 0; i < desc.size(); i += 7) desc[i] = ' ';
  return "<ItemInventoryRet>\n"
         "<ListID>" +
         std::string(id) +
         "</ListID>\n"
         "<TimeCreated>2007-12-15T15:04:36-05:00</TimeCreated>\n"
         "<TimeModified>2011-01-25T06:35:38-05:00</TimeModified>\n"
         "<EditSequence>1295955338</EditSequence>\n"
         "<Name>" +
         name +
         "</Name>\n"
         "<FullName>Hardware:" +
         name +
         "</FullName>\n"
         "<IsActive>true</IsActive>\n"
         "<ParentRef>\n<ListID>80000001-1197759800</ListID>\n<FullName>Hardware</FullName>\n</ParentRef>\n"
         "<Sublevel>1</Sublevel>\n"
         "<UnitOfMeasureSetRef>\n<ListID>80000002-1197759801</ListID>\n<FullName>Count &amp; Box</FullName>\n"
         "</UnitOfMeasureSetRef>\n"
         "<SalesTaxCodeRef>\n<ListID>80000003-1197759802</ListID>\n<FullName>Tax</FullName>\n</SalesTaxCodeRef>\n"
         "<SalesDesc>" +
         desc +
         "</SalesDesc>\n"
         "<SalesPrice>12.50</SalesPrice>\n"
         "<IncomeAccountRef>\n<ListID>80000004-1197759803</ListID>\n<FullName>Sales</FullName>\n"
         "</IncomeAccountRef>\n"
         "<PurchaseDesc>Bought by the box</PurchaseDesc>\n"
         "<PurchaseCost>7.25</PurchaseCost>\n"
         "<COGSAccountRef>\n<ListID>80000005-1197759804</ListID>\n<FullName>Cost of Goods Sold</FullName>\n"
         "</COGSAccountRef>\n"
         "<PrefVendorRef>\n<ListID>80000006-1197759805</ListID>\n<FullName>Acme Supply</FullName>\n"
         "</PrefVendorRef>\n"
         "<AssetAccountRef>\n<ListID>80000007-1197759806</ListID>\n<FullName>Inventory Asset</FullName>\n"
         "</AssetAccountRef>\n"
         "<ReorderPoint>10</ReorderPoint>\n"
         "<QuantityOnHand>" +
         std::to_string(n % 97) +
         "</QuantityOnHand>\n"
         "<AverageCost>7.31</AverageCost>\n"
         "<QuantityOnOrder>0</QuantityOnOrder>\n"
         "<QuantityOnSalesOrder>0</QuantityOnSalesOrder>\n"
         "<DataExtRet>\n<OwnerID>0</OwnerID>\n<DataExtName>Bin</DataExtName>\n<DataExtType>STR255TYPE</DataExtType>\n"
         "<DataExtValue>A-" +
         std::to_string(n) +
         "</DataExtValue>\n</DataExtRet>\n"
         "</ItemInventoryRet>\n";
}

std::string page() {
  std::string text = "<?xml version=\"1.0\" ?>\n<QBXML>\n<QBXMLMsgsRs>\n"
                     "<ItemInventoryQueryRs requestID=\"1688\" statusCode=\"0\" statusSeverity=\"Info\" "
                     "statusMessage=\"Status OK\" iteratorRemainingCount=\"0\" iteratorID=\"{0d4b3c2a}\">\n";
  for (int i = 0; i < kRecords; i++) text += item(i);
  text += "</ItemInventoryQueryRs>\n</QBXMLMsgsRs>\n</QBXML>\n";
  return text;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The parser as a reply document sets it up, with nothing built on top.
double bare_parse(const std::string& text) {
  auto start = std::chrono::steady_clock::now();
  XercesDOMParser parser(NULL, XMLPlatformUtils::fgMemoryManager, NULL);
  parser.setLoadExternalDTD(false);
  parser.setDisableDefaultEntityResolution(true);
  MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "prodInfo", false);
  parser.parse(source);
  if (parser.getDocument() == NULL || parser.getDocument()->getDocumentElement() == NULL)
    std::fprintf(stderr, "bare parse failed\n");
  return seconds_since(start);
}

// What a query does with one page: parse, find the record elements, load.
double records_parse(const std::string& text, int* count) {
  auto start = std::chrono::steady_clock::now();
  CQbObjectList* list = new CQbObjectList;
  {
    CQbResponse response(text.c_str());
    CPtrArray* found = response.FindAll("ItemInventoryRet");
    CString type = StripRetName("ItemInventoryRet");
    for (INT_PTR i = 0; i < found->GetSize(); i++) {
      CQbObject* record = new CQbObject;
      record->SetType(type);
      record->LoadFromElement(static_cast<DOMNode*>(found->GetAt(i)));
      list->Add(record);
    }
    delete found;
  }
  double elapsed = seconds_since(start);  // the records are built; freeing them is not parsing
  *count = (int)list->GetSize();
  delete list;
  return elapsed;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  // The request layer holds the parser library for the life of a connection.
  XMLPlatformUtils::Initialize();
  std::string text = page();

  std::vector<double> bare, records;
  int count = 0;
  bare_parse(text);  // warm up both paths
  records_parse(text, &count);
  for (int i = 0; i < kRounds; i++) {
    bare.push_back(bare_parse(text));
    records.push_back(records_parse(text, &count));
  }
  double b = median(bare), r = median(records);
  std::printf("reply: %d records, %zu bytes; median of %d rounds\n", count, text.size(), kRounds);
  std::printf("bare Xerces DOM parse:      %8.3f ms\n", b * 1000.0);
  std::printf("parse into CQbObjectList:   %8.3f ms\n", r * 1000.0);
  std::printf("ratio (goal at most 1.50):  %8.2f\n", r / b);
  XMLPlatformUtils::Terminate();
  return 0;
}
