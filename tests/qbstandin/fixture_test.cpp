// Fixtures become company files holding what QuickBooks would have filled in;
// a fixture QuickBooks could never have produced is refused whole.

#include "qbstandin/fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "qbstandin/error.h"
#include "qbstandin/xml.h"
#include "tests/support/testenv.h"

namespace {

using qbstandin::CompanyFile;
using qbstandin::xml::Element;
using qbstandin::xml::parse_element;

// Each test gets its own ScopedEnv. Declaration order matters: out is initialised from env.path,
// so env must stay the first member. The constructor body runs after both, which still puts the
// fixed clock in place before any test body starts.
class Fixtures : public ::testing::Test {
 protected:
  Fixtures() { env.set("QBSTANDIN_NOW", "1704096000"); }  // 2024-01-01T08:00:00Z
  // In January this zone is five hours behind UTC, so the fixed 08:00Z must come out as
  // 03:00:00-05:00. Winter and summer offsets differ here, so another clock value may need another
  // expected stamp.
  testenv::ScopedEnv env{"EST5EDT"};
  // Only a path: no file exists here until a test makes one. Creation refuses an existing target,
  // so a test that builds several files at this path has to remove it in between.
  std::string out = env.path("made.qbw");
};

// Ids are not written in the fixture, so the checks compare each reference with the id the stored
// record received instead of with a literal.
TEST_F(Fixtures, FillsInIdsNamesStampsAndReferences) {
  // The invoice stands before the item it names, so resolving its ItemRef as the records are met
  // would fail. The name it uses, Tools:Saw, appears nowhere as a Name: it exists only once Saw
  // has been joined to its parent Tools.
  qbstandin::create_company_from_fixture(
      "<Company>"
      "<AccountRet><Name>Inventory Asset</Name><AccountType>OtherCurrentAsset</AccountType></AccountRet>"
      "<InvoiceRet><TxnDate>2024-01-05</TxnDate>"  // refers forward to the item
      "<InvoiceLineRet><ItemRef><FullName>Tools:Saw</FullName></ItemRef><Quantity>1</Quantity></InvoiceLineRet>"
      "</InvoiceRet>"
      "<ItemInventoryRet><Name>Tools</Name></ItemInventoryRet>"
      "<ItemInventoryRet><Name>Saw</Name><IsActive>false</IsActive><ParentRef><FullName>Tools</FullName></ParentRef>"
      "<AssetAccountRef><FullName>Inventory Asset</FullName></AssetAccountRef></ItemInventoryRet>"
      "</Company>",
      out);
  CompanyFile file(out);
  const auto items = file.records("ItemInventory");
  ASSERT_EQ(2u, items.size());
  // Records come back in the order of the fixture, so index 0 is Tools and index 1 is Saw, whose
  // full name is its parent's name, a colon and its own.
  EXPECT_EQ("Tools:Saw", items[1].full_name);
  EXPECT_FALSE(items[1].active);
  const Element saw = parse_element(items[1].ret);
  const char* const head[] = {"ListID", "TimeCreated", "TimeModified", "EditSequence", "Name", "FullName"};
  // Compares positions, not mere presence. The access through at() throws if the element has fewer
  // than six children, which fails the test instead of reading past the end.
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(head[i], saw.children.at(i).name) << i;  // schema order
  EXPECT_EQ(items[1].id, saw.child_text("ListID"));
  EXPECT_EQ("2024-01-01T03:00:00-05:00", saw.child_text("TimeCreated"));  // local time with its offset
  EXPECT_EQ("1704096000", saw.child_text("EditSequence"));
  // The fixture gave these references by FullName alone; the ListID beside it must be the id of
  // the record that bears that name.
  EXPECT_EQ(file.records("Account")[0].id, saw.child("AssetAccountRef")->child_text("ListID"));
  EXPECT_EQ(items[0].id, saw.child("ParentRef")->child_text("ListID"));

  const auto invoices = file.records("Invoice");
  ASSERT_EQ(1u, invoices.size());
  EXPECT_EQ("2024-01-05", invoices[0].txn_date);
  const Element inv = parse_element(invoices[0].ret);
  EXPECT_EQ("TxnID", inv.children[0].name);
  const Element& line = *inv.child("InvoiceLineRet");
  EXPECT_EQ("TxnLineID", line.children[0].name);
  EXPECT_EQ(items[1].id, line.child("ItemRef")->child_text("ListID"));
  EXPECT_EQ("Tools:Saw", line.child("ItemRef")->child_text("FullName"));
  EXPECT_EQ(1u, file.records("Company").size());  // made when the fixture has none
}

// Each case holds one fixture and a piece of the message it must cause. The number after # is the
// record's position among all the records of the fixture, whatever their type, and the parentheses
// hold its RefNumber or Name where it has one.
TEST_F(Fixtures, RefusalsNameTheRecordAndFieldAndLeaveNoFile) {
  // Placed first in many cases so that the faulty record is the second one. InvoiceRet #2 there is
  // the first invoice but the second record, which tells the two ways of counting apart.
  const std::string item = "<ItemInventoryRet><Name>Saw</Name></ItemInventoryRet>";
  struct {
    std::string fixture;
    std::string says;
  } const cases[] = {
      {"<Company>" + item +
           "<InvoiceRet><TxnDate>2024-01-05</TxnDate><InvoiceLineRet><ItemRef><FullName>Hammer</FullName>"
           "</ItemRef></InvoiceLineRet></InvoiceRet></Company>",
       "InvoiceRet #2: ItemRef \"Hammer\""},
      {"<Company>" + item + "<BillRet><TxnDate>2024-02-30</TxnDate></BillRet></Company>",
       "BillRet #2: TxnDate \"2024-02-30\""},
      {"<Company><CheckRet><RefNumber>7</RefNumber><TxnDate>05/01/2024</TxnDate></CheckRet></Company>",
       "CheckRet #1 (7): TxnDate"},
      {"<Company>" + item + "<WidgetRet><Name>x</Name></WidgetRet></Company>", "WidgetRet #2: unknown record type"},
      {"<Company><InvoiceRet><RefNumber>9</RefNumber></InvoiceRet></Company>", "InvoiceRet #1 (9): TxnDate missing"},
      {"<Company><ItemInventoryRet><Name>Saw</Name><ParentRef><FullName>Tools</FullName></ParentRef></ItemInventoryRet>"
       "</Company>",
       "ItemInventoryRet #1 (Saw): ParentRef"},
      {"<Company><CompanyRet><DataExtRet><OwnerID>{1}</OwnerID><DataExtName>X</DataExtName><DataExtValue>v</DataExtValue>"
       "</DataExtRet></CompanyRet></Company>",
       "CompanyRet #1: DataExtRet \"X\""},
      {"<Company>" + item +
           "<InvoiceRet><TxnDate>2024-01-05</TxnDate><InvoiceLineRet><Quantity>two</Quantity>"
           "</InvoiceLineRet></InvoiceRet></Company>",
       "InvoiceRet #2: Quantity \"two\""},
      {"<Company><StandIn><QuickBooksMode>Shared</QuickBooksMode></StandIn></Company>", "StandIn: QuickBooksMode"},
      {"<Company><StandIn><Fault request=\"2\" hresult=\"80040401\"/></StandIn></Company>", "StandIn Fault: hresult"},
      {"<Company><ItemInventoryRet>", "not well-formed"},
      // only sales and builds have a pending state; a pending bill would drop out of the books
      {"<Company><BillRet><TxnDate>2024-01-05</TxnDate><IsPending>true</IsPending></BillRet></Company>",
       "BillRet #1: IsPending"},
      {"<Company><InvoiceRet><TxnDate>2024-01-05</TxnDate><IsPending>TRUE</IsPending></InvoiceRet></Company>",
       "InvoiceRet #1: IsPending \"TRUE\""},
      // a value on a kind of record its definition is not assigned to
      {"<Company><DataExtDefRet><OwnerID>{1}</OwnerID><DataExtName>X</DataExtName><DataExtType>STR255TYPE</DataExtType>"
       "<AssignToObject>BuildAssembly</AssignToObject></DataExtDefRet><CompanyRet><DataExtRet><OwnerID>{1}</OwnerID>"
       "<DataExtName>X</DataExtName><DataExtValue>v</DataExtValue></DataExtRet></CompanyRet></Company>",
       "CompanyRet #2: DataExtRet \"X\": its DataExtDefRet has no AssignToObject Company"},
      // a rate the books could not convert a foreign purchase by
      {"<Company>" + item + "<BillRet><TxnDate>2024-01-05</TxnDate><ExchangeRate>0</ExchangeRate></BillRet></Company>",
       "BillRet #2: ExchangeRate \"0\" is no exchange rate"},
      // a figure the books' sums could overflow on
      {"<Company>" + item +
           "<BillRet><TxnDate>2024-01-05</TxnDate><ItemLineRet><ItemRef><FullName>Saw</FullName>"
           "</ItemRef><Quantity>10000000000</Quantity></ItemLineRet></BillRet></Company>",
       "BillRet #2: Quantity \"10000000000\" is out of range"},
  };
  // All cases share one target path. This works because a refusal leaves nothing behind: a
  // leftover file would make the next case fail for being there already, with a different message.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    try {
      qbstandin::create_company_from_fixture(c.fixture, out);
      // Non-fatal, so the remaining cases still run. An exception of another type is not caught
      // below and ends the test as a failure.
      ADD_FAILURE() << "accepted";
    } catch (const qbstandin::StandInError& e) {
      EXPECT_NE(std::string::npos, std::string(e.what()).find(c.says)) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(out));
    // The second path covers a half-built file: a refusal may come after earlier records were
    // accepted, and neither name may remain.
    EXPECT_FALSE(std::filesystem::exists(out + ".partial"));
  }
}

// The fixture's UTF-8 text in another encoding: "ISO-8859-1" and
// "windows-1252" (code points it holds below 256, and the euro sign),
// "UTF-16LE" and "UTF-16BE" (with a byte order mark); UTF-8 as it is.
std::string encoded(const std::string& utf8, const std::string& encoding) {
  // Works in two steps: the UTF-8 is first decoded to code points, then these are written out in
  // the encoding asked for. The input is taken to be valid UTF-8, since nothing checks for a
  // truncated sequence.
  std::u32string points;
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // The lead byte tells how many continuation bytes follow: 0xC3 gives one, 0xE2 gives two.
    const int more = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    // The shifted mask strips the length bits from the lead byte, and each continuation byte then
    // adds six bits. For E2 82 AC the value goes from 0x2 to 0x82 to 0x20AC, the euro sign.
    char32_t cp = more ? c & (0x3F >> more) : c;
    for (int k = 1; k <= more; ++k) cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    points += cp;
    i += more + 1;
  }
  std::string out;
  if (encoding == "UTF-16LE" || encoding == "UTF-16BE") {
    const bool le = encoding == "UTF-16LE";
    // Writes one 16-bit unit in the chosen byte order. The mark 0xFEFF becomes FF FE in little
    // endian and FE FF in big endian.
    auto unit = [&](unsigned u) {
      out += static_cast<char>(le ? u & 0xFF : u >> 8);
      out += static_cast<char>(le ? u >> 8 : u & 0xFF);
    };
    // The mark has to come first: a declaration of plain UTF-16 does not say which byte order is
    // used, and one case has no declaration at all.
    unit(0xFEFF);
    for (char32_t cp : points) unit(static_cast<unsigned>(cp));  // nothing here beyond the first plane
    return out;
  }
  if (encoding != "ISO-8859-1" && encoding != "windows-1252") return utf8;
  // The euro sign is the one code point above 255 handled here, as byte 0x80 of windows-1252.
  // ISO-8859-1 has no euro, so its case uses U+00FF instead; other code points go out as the byte
  // of the same value, as 0xE9 for the accented e.
  for (char32_t cp : points) out += static_cast<char>(cp == 0x20AC ? 0x80 : cp);
  return out;
}

// A fixture is read in the encoding its declaration (or byte order mark)
// names, however long it is.
TEST_F(Fixtures, ReadsTheEncodingItsDeclarationNames) {
  // What is declared and how the bytes are written are separate columns because they need not bear
  // the same name: plain ASCII text is the same bytes in UTF-8, and UTF-16 is one declaration for
  // two byte orders.
  struct {
    const char* declared;  // the declaration's encoding; null: no declaration
    const char* bytes;     // how the text is written
    const char* name;      // an item name it holds
  } const cases[] = {
      {nullptr, "UTF-8", "Caf\xC3\xA9 \xE2\x82\xAC"},
      {"UTF-8", "UTF-8", "Caf\xC3\xA9 \xE2\x82\xAC"},
      {"ISO-8859-1", "ISO-8859-1", "Caf\xC3\xA9 \xC3\xBF"},
      {"windows-1252", "windows-1252", "Caf\xC3\xA9 \xE2\x82\xAC"},
      {"US-ASCII", "UTF-8", "Cafe"},
      {"UTF-16", "UTF-16LE", "Caf\xC3\xA9 \xE2\x82\xAC"},
      {"UTF-16", "UTF-16BE", "Caf\xC3\xA9 \xE2\x82\xAC"},
      {nullptr, "UTF-16LE", "Caf\xC3\xA9 \xE2\x82\xAC"},
  };
  for (const auto& c : cases) {
    for (const int items : {1, 30}) {  // 30 items: about 1.5 KB
      SCOPED_TRACE(std::string(c.declared ? c.declared : "no declaration") + " as " + c.bytes + ", " +
                   std::to_string(items) + " items");
      // The declaration is part of the text that gets encoded, so in the UTF-16 cases it is itself
      // written in two-byte units.
      std::string text = c.declared ? std::string("<?xml version=\"1.0\" encoding=\"") + c.declared + "\"?>\n" : "";
      text += "<Company>\n";
      for (int i = 0; i < items; ++i)
        text +=
            std::string("<ItemInventoryRet><Name>") + c.name + " " + std::to_string(i) + "</Name></ItemInventoryRet>\n";
      text += "</Company>\n";
      // Creation refuses an existing target, so the file of the previous round has to go. On the
      // first round there is none, which remove() does not treat as an error.
      std::filesystem::remove(out);
      ASSERT_NO_THROW(qbstandin::create_company_from_fixture(encoded(text, c.bytes), out));
      // The CompanyFile is a temporary that is destroyed at the end of this statement, before the
      // next round removes the file.
      const auto records = CompanyFile(out).records("ItemInventory");
      ASSERT_EQ(static_cast<size_t>(items), records.size());
      // Checking the last name shows that the text was decoded correctly to its end, not just in
      // its first part.
      EXPECT_EQ(std::string(c.name) + " " + std::to_string(items - 1), records.back().full_name);
    }
  }
  // Bytes the declared encoding does not have are refused all the same.
  std::filesystem::remove(out);
  // Byte 0xE9 lies above 0x7F, the last value ASCII has.
  EXPECT_THROW(qbstandin::create_company_from_fixture("<?xml version=\"1.0\" encoding=\"US-ASCII\"?><Company>"
                                                      "<ItemInventoryRet><Name>Caf\xE9</Name></ItemInventoryRet>"
                                                      "</Company>",
                                                      out),
               qbstandin::StandInError);
  // Here the declaration says UTF-16 while the bytes are single-byte text without a byte order
  // mark.
  EXPECT_THROW(qbstandin::create_company_from_fixture("<?xml version=\"1.0\" encoding=\"UTF-16\"?><Company/>", out),
               qbstandin::StandInError);
  EXPECT_FALSE(std::filesystem::exists(out));
}

// The target need not be a company file to be protected: arbitrary content must survive byte for
// byte.
TEST_F(Fixtures, NeverOverwritesACompanyFile) {
  testenv::write_file(out, "precious");
  EXPECT_THROW(qbstandin::create_company_from_fixture("<Company/>", out), qbstandin::StandInError);
  EXPECT_EQ("precious", testenv::read_file(out));
}

// One fault is chosen by request number and carries an hresult, the other by request name and
// carries a status code. The two forms travel through the same list.
TEST_F(Fixtures, SettingsFaultsAndExtensionsReachTheFile) {
  qbstandin::create_company_from_fixture(
      "<Company><StandIn><ProductName>QuickBooks Pro 2012</ProductName><SupportedQBXMLVersion>2.0</SupportedQBXMLVersion>"
      "<SupportedQBXMLVersion>11.0</SupportedQBXMLVersion><QuickBooksMode>MultiUser</QuickBooksMode>"
      "<Fault request=\"3\" hresult=\"0x80040401\" description=\"Could not access QuickBooks.\"/>"
      "<Fault requestName=\"TxnDelRq\" statusCode=\"3170\" statusMessage=\"busy\"/></StandIn>"
      "<DataExtDefRet><OwnerID>{abc}</OwnerID><DataExtName>Start</DataExtName><DataExtType>STR255TYPE</DataExtType>"
      "<AssignToObject>Company</AssignToObject></DataExtDefRet>"
      "<CompanyRet><CompanyName>X</CompanyName><DataExtRet><OwnerID>{abc}</OwnerID><DataExtName>Start</DataExtName>"
      "<DataExtValue>0</DataExtValue></DataExtRet></CompanyRet></Company>",
      out);
  CompanyFile file(out);
  const qbstandin::Settings s = file.settings();
  EXPECT_EQ("QuickBooks Pro 2012", s.product_name);
  // The element may be repeated; the versions keep the order of the fixture, so 11.0 stays after
  // 2.0.
  EXPECT_EQ((std::vector<std::string>{"2.0", "11.0"}), s.versions);
  EXPECT_TRUE(s.multi_user);
  const auto faults = file.faults();
  ASSERT_EQ(2u, faults.size());
  EXPECT_EQ(3, faults[0].request_number);
  // The value does not fit a positive 32-bit integer, so it is stored as a negative one and the
  // expected value needs the same cast. The fixture must write it with 0x; without the prefix it
  // is among the refusals above.
  EXPECT_EQ(static_cast<int32_t>(0x80040401), faults[0].hresult);
  EXPECT_EQ("TxnDelRq", faults[1].request_name);
  EXPECT_EQ(3170, faults[1].status_code);
  const auto values = file.data_ext_values("Company");
  ASSERT_EQ(1u, values.size());
  // Owner ids are stored in upper case, although the fixture writes the definition and the value
  // in lower case.
  EXPECT_EQ("{ABC}", values[0].owner_id);
  // The DataExtRet names no type; it is taken from the definition with the same owner and name.
  EXPECT_EQ("STR255TYPE", values[0].type);
  EXPECT_EQ(std::string::npos, file.records("Company")[0].ret.find("DataExtRet"));  // kept apart

  // Extension values are stored outside the record's own XML, so the dump has to join them in
  // again. An offset of 0 also shows that nothing, such as an XML declaration, precedes the
  // record.
  const std::string dump = qbstandin::dump_company(file, "Company");
  EXPECT_EQ(0u, dump.find("<CompanyRet>\n")) << dump;
  EXPECT_NE(std::string::npos, dump.find("<OwnerID>{ABC}</OwnerID>\n")) << dump;
}

// The sample under samples/ and every test fixture load.
TEST_F(Fixtures, ShippedFixturesLoad) {
  const std::string dir = testenv::fixtures_dir();
  std::vector<std::string> files = {dir + "/../../samples/sample_company.xml"};
  // The iteration order of a directory is unspecified, so the trace in the loop below names the
  // file and not its position.
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == ".xml") files.push_back(entry.path().string());
  int n = 0;
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    // A new name for each fixture, f1.qbw, f2.qbw and so on, because an existing target would be
    // refused.
    const std::string path = env.path("f" + std::to_string(++n) + ".qbw");
    EXPECT_NO_THROW(qbstandin::create_company_from_fixture(testenv::read_file(f), path));
  }
}

// B is entered before A so that entry order and alphabetical order give different results.
TEST_F(Fixtures, DumpListsRecordsInEntryOrder) {
  qbstandin::create_company_from_fixture(
      "<Company><ClassRet><Name>B</Name></ClassRet><ClassRet><Name>A</Name></ClassRet>"
      "<CheckRet><TxnDate>2024-01-03</TxnDate></CheckRet></Company>",
      out);
  CompanyFile file(out);
  const std::string classes = qbstandin::dump_company(file, "Class");
  EXPECT_LT(classes.find("<Name>B</Name>"), classes.find("<Name>A</Name>"));
  EXPECT_EQ(std::string::npos, classes.find("CheckRet"));
  // An empty type selects the records of all types.
  const std::string all = qbstandin::dump_company(file, "");
  EXPECT_NE(std::string::npos, all.find("<CheckRet>"));
  // The dump is a run of records without a root element. Wrapped in Company, as a fixture is, it
  // must be well-formed.
  EXPECT_NO_THROW(qbstandin::xml::parse_document("<Company>" + all + "</Company>"));
}

}  // namespace
