// Field trees: writing qbXML, the typed getters and their defaults, and the
// data-extension fields that answer to their DataExtName.
#include "Tessel/tessel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/testenv.h"
#include "tests/tessel/test_text.h"

namespace {

// A record's field list as a reply gives it: two plain fields, a data
// extension of ours named StartDate and one of another owner.
void fill_with_data_exts(CQbFieldList& list) {
  // The two extensions stand between plain fields, so leaving them out must not disturb the order
  // of the rest.
  list.Add("Name", "Widget");
  // The five arguments are name, value, owner, the type of object it hangs on, and that object's
  // ListID, as ToDataExtXml writes them.
  list.Add(new CQbField("StartDate", "2011-01-25T00:00:00-05:00", QB_OWNER_ID, "Company", "80000001"));
  list.Add(new CQbField("Colour", "blue", "{OTHER-OWNER}", "Company", "80000002"));
  list.Add("Memo", "x<y");
}

}  // namespace

TEST(QbFieldXml, WritesElementsAsQuickBooksReadsThem) {
  // Holds all five characters that XML replaces by predefined entities. The ampersand has to go
  // first: done after '<', it would turn the new "&lt;" into "&amp;lt;".
  CQbField plain("Memo", "Tom & Jerry's \"<best>\"");
  CQbField empty("Memo", "");
  CQbField emptyChildren("ItemRef", new CQbFieldList);
  // A field takes over the child list it is given, so the list is made with new and not deleted
  // here.
  CQbFieldList* kids = new CQbFieldList;
  kids->Add("FullName", "Bolt");
  CQbField both("ItemRef", "ignored text", kids);
  CQbField withAttrs("InventoryAdjustmentAdd", "");
  withAttrs.AddAttribute("defMacro", "TxnID:1");
  withAttrs.AddAttribute("note", "a\"b");
  CQbFieldList refs;
  refs.AddRef("AccountRef", "FullName", "Cost of Goods Sold & <Other>");

  struct {
    const char* what;
    // Held as a CString because several rows take their text from temporary fields that are gone
    // before the loop reads it.
    CString xml;
    const char* expected;
  } const cases[] = {
      {"value escaped, ampersand first", plain.ToXml(), "<Memo>Tom &amp; Jerry&apos;s &quot;&lt;best&gt;&quot;</Memo>"},
      {"empty value: start tag then end tag", empty.ToXml(), "<Memo></Memo>"},
      {"empty child list likewise", emptyChildren.ToXml(), "<ItemRef></ItemRef>"},
      {"children win over the value", both.ToXml(), "<ItemRef><FullName>Bolt</FullName></ItemRef>"},
      {"attributes inside the start tag, in order", withAttrs.ToXml(),
       "<InventoryAdjustmentAdd defMacro=\"TxnID:1\" note=\"a&quot;b\"></InventoryAdjustmentAdd>"},
      {"a clone carries no attributes", std::unique_ptr<CQbField>(withAttrs.Clone())->ToXml(),
       "<InventoryAdjustmentAdd></InventoryAdjustmentAdd>"},
      {"reference shape", refs.ToXml(),
       "<AccountRef><FullName>Cost of Goods Sold &amp; &lt;Other&gt;</FullName></AccountRef>"},
      {"entity text already present", CQbField("Memo", "&lt;").ToXml(), "<Memo>&amp;lt;</Memo>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_STREQ(c.expected, c.xml);
  }
}

TEST(QbFieldXml, NumbersAndDatesAsRequestsWriteThem) {
  testenv::ScopedEnv env("EST5EDT,M3.2.0,M11.1.0");
  // The -1 leaves it to the time zone rules whether daylight time applies, as it does on 4 July in
  // this zone.
  CTime when(2011, 7, 4, 6, 5, 9, -1);
  EXPECT_STREQ("2.50000", CQbField("Qty", 2.5).GetValue());
  EXPECT_STREQ("500", CQbField("MaxReturned", 500).GetValue());
  EXPECT_STREQ("-3", CQbField("N", -3).GetValue());
  EXPECT_STREQ("2011-07-04", CQbField("TxnDate", when, FALSE).GetValue());
  // No offset from UTC is written. GetDateTime gives null for such a text, so a date field made
  // this way can be read back only with GetDate.
  EXPECT_STREQ("2011-07-04T06:05:09", CQbField("TimeModified", when, TRUE).GetValue());
  CQbFieldList list;
  // Numbers are rounded to five decimals, not cut off: 0.123456 becomes 0.12346.
  EXPECT_STREQ("<Rate>0.12346</Rate>", list.Add("Rate", 0.123456)->ToXml());
}

TEST(QbFieldGetters, MissingFieldsGiveTheNothingValues) {
  testenv::ScopedEnv env;
  CQbFieldList list;
  list.Add("QuantityOnHand", "12");
  list.Add("Name", "Bolt M4");
  list.Add("Rate", "2.5kg");
  struct {
    const char* name;
    const char* text;
    // For a list, -1 means that the field is missing, while 0 can also mean text that does not
    // begin with a number. Code that adds such values up has to tell the two apart.
    int n;
    float f;
  } const cases[] = {
      {"QuantityOnHand", "12", 12, 12.0f}, {"Name", "Bolt M4", 0, 0.0f},  // letters read as 0
      {"Rate", "2.5kg", 2, 2.5f},                                         // as much number as the text begins with
      {"ReorderPoint", "", -1, -1.0f},                                    // absent
      {"quantityonhand", "", -1, -1.0f},                                  // names match case-sensitively
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(c.text, list.GetString(c.name));
    EXPECT_EQ(c.n, list.GetInt(c.name));
    EXPECT_FLOAT_EQ(c.f, list.GetFloat(c.name));
    // The empty text marks the rows whose field is absent; no field in this list has an empty
    // value.
    EXPECT_EQ(c.text[0] != '\0', list.Has(c.name));
  }
  EXPECT_EQ(nullptr, list.GetDate("ReorderPoint"));
  EXPECT_EQ(nullptr, list.GetDateTime("ReorderPoint"));
  // Asked with both defaults, since a single one could not be told from a fixed answer.
  EXPECT_TRUE(list.GetBool("IsActive", TRUE));
  EXPECT_FALSE(list.GetBool("IsActive", FALSE));
  EXPECT_EQ(nullptr, list.Find("fullname"));
}

// The getters on a field differ from those on a list: a missing child gives 0 here, not -1. The
// two-name form goes down two levels, and a break at either level gives the same 0.
TEST(QbFieldGetters, ChildNumbersDefaultToZero) {
  CQbFieldList* lines = new CQbFieldList;
  lines->Add("Quantity", "3");
  CQbFieldList* value = new CQbFieldList;
  value->Add("NewValue", "10.25");
  lines->Add("ValueAdjustment", value);
  CQbField line("InventoryAdjustmentLineRet", lines);
  EXPECT_FLOAT_EQ(3.0f, line.GetChildFloat("Quantity"));
  EXPECT_FLOAT_EQ(10.25f, line.GetChildFloat("ValueAdjustment", "NewValue"));
  EXPECT_STREQ("10.25", line.GetChildString("ValueAdjustment", "NewValue"));
  EXPECT_FLOAT_EQ(0.0f, line.GetChildFloat("Cost"));
  EXPECT_FLOAT_EQ(0.0f, line.GetChildFloat("Missing", "NewValue"));
  // Quantity exists but is a leaf, so there is nothing below it to search.
  EXPECT_FLOAT_EQ(0.0f, line.GetChildFloat("Quantity", "Deeper"));
  EXPECT_STREQ("", line.GetChildString("Cost"));
  EXPECT_EQ(nullptr, CQbField("Leaf", "x").GetChild("Any"));
}

TEST(QbFieldGetters, BoolIsTrueOrOne) {
  struct {
    const char* text;
    BOOL expected;
  } const cases[] = {
      {"true", TRUE}, {"TRUE", TRUE},   {"True", TRUE}, {"1", TRUE},  {"yes", FALSE},
      {"01", FALSE},  {" true", FALSE}, {"", FALSE},    {"0", FALSE}, {"false", FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CQbFieldList list;
    list.Add("IsActive", c.text);
    // The default is only for a missing field.
    EXPECT_EQ(c.expected, list.GetBool("IsActive", !c.expected));
  }
}

TEST(QbFieldGetters, DatesOfFieldText) {
  testenv::ScopedEnv env("EST5EDT,M3.2.0,M11.1.0");
  struct {
    const char* text;
    // "null" stands for a null pointer in both columns. A date and time needs the offset in the
    // text; the date alone does not, and has its time set to midnight. The offset of -05:00 is
    // this zone's own in January, so 06:35:38 stays the same hour.
    const char* dateTime;
    const char* date;
  } const cases[] = {
      {"2011-01-25T06:35:38-05:00", "2011-01-25 06:35:38", "2011-01-25 00:00:00"},
      {"2011-01-25T06:35:38", "null", "2011-01-25 00:00:00"},  // what the constructor writes
      {"2011-01-25", "null", "2011-01-25 00:00:00"},
      {"0", "null", "null"},
      {"", "null", "null"},
      {"2011-00-10", "null", "null"},  // month 0 is no date
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CQbField field("TimeCreated", c.text);
    std::unique_ptr<CTime> dt(field.GetDateTime());
    std::unique_ptr<CTime> d(field.GetDate());
    EXPECT_EQ(c.dateTime, local_parts(dt.get()));
    EXPECT_EQ(c.date, local_parts(d.get()));
  }
}

TEST(QbFieldList, SetReplacesEveryMatchOrAppendsOne) {
  CQbFieldList list;
  list.Add("Memo", "a");
  list.Add("Name", "n");
  list.Add("Memo", "b");
  list.Add("Memo", "c");
  // All three matches change and keep their places; the duplicates are not merged into one.
  list.Set("Memo", "z");
  EXPECT_STREQ("<Memo>z</Memo><Name>n</Name><Memo>z</Memo><Memo>z</Memo>", list.ToXml());
  // Nothing matches, so the field goes to the end: four fields become five and the new one is at
  // index 4.
  list.Set("Desc", "new");
  EXPECT_EQ(5, list.GetSize());
  EXPECT_STREQ("new", list.GetAt(4)->GetValue());
}

TEST(QbFieldList, FindAllKeepsOrderAndIsNeverNull) {
  CQbFieldList list;
  list.Add("Line", "1");
  list.Add("Other", "x");
  list.Add("Line", "2");
  // The array holds pointers to the list's own fields, not copies. The caller deletes the array
  // alone, and the pointers are good only as long as the fields are.
  std::unique_ptr<CPtrArray> lines(list.FindAll("Line"));
  ASSERT_EQ(2, lines->GetSize());
  EXPECT_STREQ("1", static_cast<CQbField*>(lines->GetAt(0))->GetValue());
  EXPECT_STREQ("2", static_cast<CQbField*>(lines->GetAt(1))->GetValue());
  std::unique_ptr<CPtrArray> none(list.FindAll("Missing"));
  ASSERT_NE(nullptr, none);
  EXPECT_EQ(0, none->GetSize());

  // The parent gets a clone because it deletes its children, while list is a local with a life of
  // its own.
  CQbField parent("Group", list.Clone());
  std::unique_ptr<CPtrArray> children(parent.FindChildren("Line"));
  EXPECT_EQ(2, children->GetSize());
  std::unique_ptr<CPtrArray> leafChildren(CQbField("Leaf", "v").FindChildren("Line"));
  ASSERT_NE(nullptr, leafChildren);
  EXPECT_EQ(0, leafChildren->GetSize());
}

TEST(QbFieldList, CloneIsDeep) {
  CQbFieldList list;
  list.AddRef("ItemRef", "FullName", "Bolt");
  std::unique_ptr<CQbFieldList> copy(list.Clone());
  // Changes the original two levels down. A clone that shared its child lists would show "Nut" as
  // well.
  list.GetAt(0)->GetChildren()->GetAt(0)->SetValue("Nut");
  EXPECT_STREQ("<ItemRef><FullName>Bolt</FullName></ItemRef>", copy->ToXml());
}

TEST(QbFieldDataExt, MatchesByNameAndReadsItsValue) {
  CQbFieldList list;
  fill_with_data_exts(list);

  EXPECT_STREQ("2011-01-25T00:00:00-05:00", list.GetString("StartDate"));
  EXPECT_STREQ("blue", list.GetString("Colour"));  // whoever owns it
  EXPECT_STREQ("", list.GetString("DataExtRet"));  // never found by its element name
  EXPECT_EQ(nullptr, list.Find("DataExtRet"));
  // An extension is one field holding its value, not a group made of the parts it has in XML.
  EXPECT_FALSE(list.Find("StartDate")->HasChildren());

  EXPECT_NE(nullptr, list.FindOwnDataExt("StartDate"));
  // The own-extension search checks the owner too, unlike GetString above, which takes the first
  // field that answers to the name.
  EXPECT_EQ(nullptr, list.FindOwnDataExt("Colour"));
  EXPECT_NE(nullptr, list.FindDataExt("{OTHER-OWNER}", "Colour"));
  EXPECT_FALSE(list.HasDataExt("{other-owner}", "Colour"));  // owners compare case-sensitively
  EXPECT_FALSE(list.HasOwnerZeroDataExt("StartDate"));
  EXPECT_FALSE(list.HasDataExt(QB_OWNER_ID, "Name"));  // a plain field is no data extension

  // A data extension named DataExtRet is found by that name like any other.
  list.Add(new CQbField("DataExtRet", "odd", "0", "Company", "1"));
  EXPECT_STREQ("odd", list.GetString("DataExtRet"));
  EXPECT_TRUE(list.HasOwnerZeroDataExt("DataExtRet"));
}

TEST(QbFieldDataExt, LeftOutOfXmlButWrittenAsParts) {
  CQbFieldList list;
  fill_with_data_exts(list);
  // A caller that wants extensions in a request has to write them separately with ToDataExtXml, as
  // plain ToXml skips them without a sign.
  EXPECT_STREQ("<Name>Widget</Name><Memo>x&lt;y</Memo>", list.ToXml());

  CQbField ours("Note", "a&b", QB_OWNER_ID, "Company", "80000001");
  EXPECT_STREQ("<OwnerID>{04C1726A-9530-49E2-927F-91F5477CE3D0}</OwnerID><DataExtName>Note</DataExtName>"
               "<DataExtValue>a&amp;b</DataExtValue><ListDataExtType>Company</ListDataExtType>"
               "<ListObjRef><ListID>80000001</ListID></ListObjRef>",
               ours.ToDataExtXml());
  CQbField partial("Note", "", "0", "", "");  // empty parts are left out
  EXPECT_STREQ("<OwnerID>0</OwnerID><DataExtName>Note</DataExtName>", partial.ToDataExtXml());
  // A plain field has no owner or extension name to write, so its text is empty.
  EXPECT_STREQ("", CQbField("Name", "x").ToDataExtXml());

  CQbFieldList two;
  two.Add(new CQbField("A", "1", "0", "", ""));
  two.Add("Plain", "p");
  // One element is written for each field in the list, and the plain field gives an empty one. The
  // list has to hold extensions only if no empty elements are wanted.
  EXPECT_STREQ("<DataExt><OwnerID>0</OwnerID><DataExtName>A</DataExtName><DataExtValue>1</DataExtValue></DataExt>"
               "<DataExt></DataExt>",
               two.ToDataExtXml("DataExt"));
}

TEST(QbFieldPaths, LeavesBelowAField) {
  CQbFieldList* ref = new CQbFieldList;
  ref->Add("ListID", "1");
  ref->Add("FullName", "Bolt");
  CQbFieldList* line = new CQbFieldList;
  // Three kinds of child: a group with two leaves, a data extension and a group without children.
  // They give two paths, one path and none, so three in all.
  line->Add("ItemRef", ref);
  line->Add(new CQbField("Ext", "v", "0", "Txn", "9"));
  line->Add("Empty", new CQbFieldList);
  CQbField top("Line", line);
  std::unique_ptr<CStringArray> paths(top.GetPaths());
  ASSERT_EQ(3, paths->GetSize());
  EXPECT_STREQ("Line/ItemRef/ListID", paths->GetAt(0));
  EXPECT_STREQ("Line/ItemRef/FullName", paths->GetAt(1));
  EXPECT_STREQ("Line/Ext", paths->GetAt(2));  // a data extension by its name; an empty group gives none
  // Paths begin with the field's own name, so a leaf without children still gives one path.
  std::unique_ptr<CStringArray> leaf(CQbField("Memo", "x").GetPaths());
  ASSERT_EQ(1, leaf->GetSize());
  EXPECT_STREQ("Memo", leaf->GetAt(0));
}

// Long lists (a record of twenty-odd fields) are searched through an index;
// the first match in list order must win there too, against repeated names
// and data extensions that answer to the same name, also for fields added
// after the list was first searched.
TEST(QbFieldList, LongListsFindTheFirstMatchInListOrder) {
  // The same steps run on short and long lists, so a plain search and one through the index must
  // agree. At the first search the list holds padding + 4 fields: 4, 7 and 34.
  for (int padding : {0, 3, 30}) {
    SCOPED_TRACE("padding " + std::to_string(padding));
    CQbFieldList list;
    for (int i = 0; i < padding; i++) list.Add(("Pad" + std::to_string(i)).c_str(), "x");
    list.Add("Memo", "plain first");
    // The same name follows as a plain field, so whichever stands first must win, whatever its
    // kind. An index that kept the last entry, or held the two kinds apart, would fail here.
    list.Add(new CQbField("Colour", "extension first", QB_OWNER_ID, "STR255TYPE", "1"));
    list.Add("Colour", "plain after the extension");
    list.Add("Memo", "plain second");
    EXPECT_STREQ("plain first", list.GetString("Memo"));
    EXPECT_STREQ("extension first", list.GetString("Colour"));
    EXPECT_EQ(nullptr, list.Find("memo"));  // names compare case-sensitively
    EXPECT_EQ(nullptr, list.Find("DataExtRet"));

    // These three come after the searches above, so an index built by then has to take them in.
    list.Add("Late", "added after a search");
    list.Add(new CQbField("Early", "extension", QB_OWNER_ID, "STR255TYPE", "1"));
    list.Add("Early", "plain");
    EXPECT_STREQ("added after a search", list.GetString("Late"));
    EXPECT_STREQ("extension", list.GetString("Early"));

    // Emptied without deleting: the list starts over.
    std::unique_ptr<CPtrArray> fields(list.FindAll("Memo"));
    CQbFieldList owner;
    // The second list takes the same pointers before the first lets go of them, so each field has
    // one list left to delete it.
    for (int i = 0; i < list.GetSize(); i++) owner.Add(list.GetAt(i));
    list.RemoveAll();
    // An index that survived the emptying would still lead to the old Memo.
    EXPECT_EQ(nullptr, list.Find("Memo"));
    list.Add("Memo", "after emptying");
    EXPECT_STREQ("after emptying", list.GetString("Memo"));
    EXPECT_STREQ("plain first", owner.GetString("Memo"));
    // The array found earlier keeps its own two pointers; emptying the list does not shrink it,
    // and the fields live on in owner.
    EXPECT_EQ(2, fields->GetSize());
  }
}
