// Records loaded from reply elements and the owning record list: what a
// record keeps of an element, its getters, and the list's lookups, sort and
// ownership.
#include "Tessel/tessel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/testenv.h"

namespace {

// Loads the first element of `name` in the reply into a record.
std::unique_ptr<CQbObject> load(const std::string& reply, const char* name) {
  CQbResponse response(reply.c_str());
  auto record = std::make_unique<CQbObject>();
  record->LoadFromElement(response.FindFirst(name));
  return record;  // holds copies; the reply may go
}

// The tests depend on the exact layout. The line break and four spaces before ListID are asserted
// as the value of CustomerRef, and the two owner IDs differ in letter case alone.
const char kInvoice[] =
    "<?xml version=\"1.0\" ?>\n<QBXML>\n<QBXMLMsgsRs>\n<InvoiceQueryRs statusCode=\"0\">\n"
    "<InvoiceRet flag=\"x\">\n"
    "  <TxnID>1-A</TxnID>\n"
    "  <Memo/>\n"
    "  <Desc></Desc>\n"
    "  <!-- a comment -->\n"
    "  <CustomerRef>\n    <ListID>80</ListID>\n    <FullName lang=\"en\">Acme &amp; Co</FullName>\n  </CustomerRef>\n"
    "  <TxnDate>2011-01-25</TxnDate>\n"
    "  <IsPending>True</IsPending>\n"
    "  <InvoiceLineRet><ItemRef><FullName>Bolt</FullName></ItemRef><Quantity>3</Quantity></InvoiceLineRet>\n"
    "  <InvoiceLineRet><ItemRef><FullName>Nut</FullName></ItemRef><Quantity>oops</Quantity></InvoiceLineRet>\n"
    "  <DataExtRet><OwnerID>{04C1726A-9530-49E2-927F-91F5477CE3D0}</OwnerID><DataExtName>BuildValue</DataExtName>"
    "<DataExtType>STR255TYPE</DataExtType><DataExtValue>12.5</DataExtValue></DataExtRet>\n"
    "  <DataExtRet><OwnerID>{04c1726a-9530-49e2-927f-91f5477ce3d0}</OwnerID><DataExtName>Lower</DataExtName>"
    "<DataExtValue>l</DataExtValue></DataExtRet>\n"
    "  <Empty><Nothing/></Empty>\n"
    "</InvoiceRet>\n</InvoiceQueryRs>\n</QBXMLMsgsRs>\n</QBXML>\n";

// A record that says when it is deleted.
class CountedObject : public CQbObject {
 public:
  explicit CountedObject(std::vector<std::string>* log, const char* name) : log_(log), name_(name) {
    Add("Name", name);
  }
  ~CountedObject() override { log_->push_back(name_); }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

CQbObject* record(const char* name, const char* date = nullptr) {
  CQbObject* r = new CQbObject;
  r->SetType("Item");
  r->Add("Name", name);
  if (date != nullptr) r->Add("TxnDate", date);
  return r;
}

std::string order(CQbObjectList& list, const char* key = "Tag") {
  std::string out;
  for (INT_PTR i = 0; i < list.GetSize(); i++) out += std::string(list.GetAt(i)->GetString(key)) + " ";
  return out;
}

}  // namespace

TEST(QbObjectLoad, KeepsElementsWithContentInReplyOrder) {
  auto invoice = load(kInvoice, "InvoiceRet");
  ASSERT_EQ(9, invoice->GetFieldCount());
  // Empty elements, the comment and the text between elements leave nothing.
  EXPECT_FALSE(invoice->HasField("Memo"));
  EXPECT_FALSE(invoice->HasField("Desc"));
  EXPECT_STREQ("", invoice->GetString("Memo"));
  EXPECT_STREQ("<TxnID>1-A</TxnID>", invoice->FindField("TxnID")->ToXml());
  EXPECT_STREQ("", invoice->GetType());  // the caller names the type

  // An aggregate keeps its children; its own value is the white space
  // before its first child element.
  EXPECT_STREQ("Acme & Co", invoice->GetString("CustomerRef", "FullName"));
  EXPECT_STREQ("\n    ", invoice->GetString("CustomerRef"));
  EXPECT_STREQ("<CustomerRef><ListID>80</ListID><FullName>Acme &amp; Co</FullName></CustomerRef>",
               invoice->FindField("CustomerRef")->ToXml());  // attributes at any depth are dropped

  // A group holding only an empty element keeps an empty child list.
  ASSERT_TRUE(invoice->HasField("Empty"));
  EXPECT_STREQ("<Empty></Empty>", invoice->FindField("Empty")->ToXml());
}

TEST(QbObjectLoad, MissingElementLoadsNothing) {
  CQbObject empty;
  empty.LoadFromElement(nullptr);
  EXPECT_EQ(0, empty.GetFieldCount());
  EXPECT_STREQ("", empty.ToXml());
}

TEST(QbObjectGetters, SubFieldsAndTheirMissingLevels) {
  auto invoice = load(kInvoice, "InvoiceRet");
  struct {
    const char* a;
    const char* b;
    const char* c;
    const char* text;
  } const cases[] = {
      {"InvoiceLineRet", "ItemRef", "FullName", "Bolt"},  // the first of several lines
      {"InvoiceLineRet", "Missing", "FullName", ""},      // missing middle level
      {"InvoiceLineRet", "Quantity", "Deeper", ""},       // middle level without children
      {"Missing", "ItemRef", "FullName", ""},
      {"TxnID", "Any", nullptr, ""},                // a leaf has no sub-fields
      {"BuildValue", "DataExtValue", nullptr, ""},  // a data extension has none either
      {"CustomerRef", "ListID", nullptr, "80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + "/" + c.b);
    if (c.c == nullptr)
      EXPECT_STREQ(c.text, invoice->GetString(c.a, c.b));
    else
      EXPECT_STREQ(c.text, invoice->GetString(c.a, c.b, c.c));
  }
  std::unique_ptr<CPtrArray> lines(invoice->FindFields("InvoiceLineRet"));
  ASSERT_EQ(2, lines->GetSize());
  EXPECT_STREQ("Nut", static_cast<CQbField*>(lines->GetAt(1))->GetChildString("ItemRef", "FullName"));
  std::unique_ptr<CPtrArray> none(invoice->FindFields("SalesTaxLineRet"));
  EXPECT_EQ(0, none->GetSize());
}

TEST(QbObjectGetters, NumbersFlagsAndDates) {
  testenv::ScopedEnv env("EST5EDT,M3.2.0,M11.1.0");
  auto invoice = load(kInvoice, "InvoiceRet");
  EXPECT_TRUE(invoice->GetBool("IsPending", FALSE));
  EXPECT_FALSE(invoice->GetBool("IsPaid", FALSE));
  EXPECT_TRUE(invoice->GetBool("IsPaid", TRUE));
  EXPECT_FALSE(invoice->GetBool("TxnID", TRUE));  // present but not true
  EXPECT_EQ(-1, invoice->GetInt("Balance"));
  EXPECT_FLOAT_EQ(-1.0f, invoice->GetFloat("Balance"));
  EXPECT_EQ(0, invoice->GetInt("IsPending"));  // a text that is no number
  EXPECT_FLOAT_EQ(12.5f, invoice->GetFloat("BuildValue"));

  std::unique_ptr<CTime> date(invoice->GetDate("TxnDate"));
  ASSERT_NE(nullptr, date);
  EXPECT_STREQ("2011-01-25 00:00:00", date->Format("%Y-%m-%d %H:%M:%S"));
  EXPECT_EQ(nullptr, invoice->GetDateTime("TxnDate"));  // too short for a date-time
  EXPECT_EQ(nullptr, invoice->GetDate("TxnID"));        // shorter than a date
  EXPECT_EQ(nullptr, invoice->GetDate("ShipDate"));
}

TEST(QbObjectDataExt, ReadByNameFoundOnlyUnderItsExactOwner) {
  auto invoice = load(kInvoice, "InvoiceRet");
  EXPECT_STREQ("12.5", invoice->GetString("BuildValue"));
  EXPECT_STREQ("l", invoice->GetString("Lower"));  // the getters ignore the owner
  EXPECT_STREQ("", invoice->GetString("DataExtRet"));
  EXPECT_NE(nullptr, invoice->FindOwnDataExt("BuildValue"));
  EXPECT_FALSE(invoice->HasOwnDataExt("Lower"));  // lower-case hex is another owner
  EXPECT_TRUE(invoice->HasDataExt("{04c1726a-9530-49e2-927f-91f5477ce3d0}", "Lower"));
  EXPECT_FALSE(invoice->HasOwnerZeroDataExt("BuildValue"));
  EXPECT_EQ(nullptr, invoice->FindDataExt(QB_OWNER_ID, "TxnID"));

  // Written back (a modify), a record leaves its data extensions out.
  std::string xml(invoice->ToXml());
  EXPECT_EQ(std::string::npos, xml.find("DataExt")) << xml;
  EXPECT_NE(std::string::npos, xml.find("<TxnID>1-A</TxnID>"));
}

TEST(QbObjectBuild, TemplatesAndBuilders) {
  testenv::ScopedEnv env;
  CQbObject ext;
  ext.InitOwnDataExt("LastUpToDate", "Company", "80000001", "0");
  EXPECT_STREQ("DataExt", ext.GetType());
  EXPECT_STREQ("<OwnerID>{04C1726A-9530-49E2-927F-91F5477CE3D0}</OwnerID><DataExtName>LastUpToDate</DataExtName>"
               "<ListDataExtType>Company</ListDataExtType><DataExtValue>0</DataExtValue>"
               "<ListObjRef><ListID>80000001</ListID></ListObjRef>",
               ext.ToXml());
  EXPECT_STREQ("80000001", ext.GetListObjRefListID());
  EXPECT_STREQ("", CQbObject().GetListObjRefListID());

  CQbObject item;
  item.InitItemInventory(nullptr);
  EXPECT_STREQ("ItemInventory", item.GetType());
  EXPECT_EQ(0, item.GetFieldCount());
  item.Add("Rate", 1.5);
  item.Add("TxnDate", CTime(2011, 2, 3, 4, 5, 6, -1), TRUE);
  item.Set("Rate", "2");
  item.Set("Name", "Bolt");
  EXPECT_STREQ("<Rate>2</Rate><TxnDate>2011-02-03T04:05:06</TxnDate><Name>Bolt</Name>", item.ToXml());
  CQbObject order;
  order.InitPurchaseOrder("P-1");
  EXPECT_STREQ("<ListID>P-1</ListID>", order.ToXml());
}

TEST(QbObjectList, DeletingTheListDeletesItsRecordsButNotARemovedOne) {
  std::vector<std::string> deleted;
  CQbObject* kept = nullptr;
  {
    CQbObjectList list;
    list.Add(new CountedObject(&deleted, "a"));
    list.Add(new CountedObject(&deleted, "b"));
    list.Add(new CountedObject(&deleted, "c"));
    kept = list.GetAt(1);
    list.RemoveAt(1);
    std::unique_ptr<CPtrArray> filtered(list.FilterByField("Name", "a"));
    EXPECT_EQ(1, filtered->GetSize());
  }  // deleting the filter array above left the record in the list
  EXPECT_EQ((std::vector<std::string>{"a", "c"}), deleted);
  EXPECT_STREQ("b", kept->GetString("Name"));
  delete kept;
  EXPECT_EQ(3u, deleted.size());

  CQbObjectList emptied;
  emptied.Add(new CountedObject(&deleted, "d"));
  emptied.DeleteAll();
  EXPECT_EQ(0, emptied.GetSize());
  EXPECT_EQ("d", deleted.back());
}

TEST(QbObjectList, FindAndFilterByFieldExactly) {
  CQbObjectList list;
  list.Add(record("Widget"));
  list.Add(record("Gadget"));
  list.Add(record("Widget"));
  list.GetAt(2)->Add("Tag", "third");
  EXPECT_EQ(list.GetAt(0), list.FindByField("Name", "Widget"));
  EXPECT_EQ(1, list.IndexOfField("Name", "Gadget"));
  EXPECT_EQ(nullptr, list.FindByField("Name", "widget"));
  EXPECT_EQ(-1, list.IndexOfField("Name", "widget"));
  std::unique_ptr<CPtrArray> two(list.FilterByField("Name", "Widget"));
  ASSERT_EQ(2, two->GetSize());
  EXPECT_EQ(list.GetAt(0), two->GetAt(0));
  EXPECT_EQ(list.GetAt(2), two->GetAt(1));
  std::unique_ptr<CPtrArray> none(list.FilterByField("Name", "Sprocket"));
  ASSERT_NE(nullptr, none);
  EXPECT_EQ(0, none->GetSize());
  EXPECT_EQ(3, list.GetSize());
  EXPECT_STREQ("Item", list.GetFirstType());
  EXPECT_STREQ("", CQbObjectList().GetFirstType());
  EXPECT_STREQ("<Name>Widget</Name><Name>Gadget</Name><Name>Widget</Name><Tag>third</Tag>", list.ToXml());
}

TEST(QbObjectList, SortIsStable) {
  testenv::ScopedEnv env;
  struct {
    const char* what;
    int kind;
    std::vector<std::pair<const char*, const char*>> records;  // Name, TxnDate
    const char* key;
    const char* expected;  // Tags in the resulting order
  } const cases[] = {
      {"text: equal keys keep their order", 1, {{"B", nullptr}, {"A", nullptr}, {"B", nullptr}}, "Name", "1 0 2 "},
      {"text: upper case before lower, empty first",
       1,
       {{"b", nullptr}, {"B", nullptr}, {"", nullptr}},
       "Name",
       "2 1 0 "},
      {"date: same day keeps order, time ignored",
       4,
       {{"x", "2011-02-01"}, {"y", "2011-01-05T10:00:00-05:00"}, {"z", "2011-01-05"}},
       "TxnDate",
       "1 2 0 "},
      {"date: undated records go first, in order",
       4,
       {{"x", "2011-02-01"}, {"y", nullptr}, {"z", "bad"}, {"w", "2011-01-01"}},
       "TxnDate",
       "1 2 3 0 "},
      {"other kind keeps the order", 2, {{"B", nullptr}, {"A", nullptr}, {"C", nullptr}}, "Name", "0 1 2 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CQbObjectList list;
    for (size_t i = 0; i < c.records.size(); i++) {
      CQbObject* r = record(c.records[i].first, c.records[i].second);
      r->Add("Tag", std::to_string(i).c_str());
      list.Add(r);
    }
    if (c.kind == 4)
      list.SortByDate(c.key);
    else
      list.Sort(c.key, c.kind);
    EXPECT_EQ(c.expected, order(list));
  }
  CQbObjectList empty;
  empty.Sort("Name", 1);
  EXPECT_EQ(0, empty.GetSize());
}
