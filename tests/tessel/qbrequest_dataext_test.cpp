// Data-extension requests against a scripted transport: what each definition
// test costs, the type clash, owner matching, and the value request texts.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/testenv.h"
#include "tests/tessel/scripted_transport.h"

using scripted::envelope;
using scripted::reply;

namespace {

// The expected texts below contain this id, so it must equal the owner id that the request code
// sends for its own definitions.
const std::string kOwner = "{04C1726A-9530-49E2-927F-91F5477CE3D0}";

// An empty owner leaves out the whole OwnerID element instead of writing an empty one. The owner
// zero test depends on that difference.
std::string definition(const std::string& owner, const std::string& name, const std::string& type,
                       const std::string& assign_to = "Company") {
  std::string owner_part = owner.empty() ? "" : "<OwnerID>" + owner + "</OwnerID>";
  return "<DataExtDefRet>" + owner_part + "<DataExtName>" + name + "</DataExtName><DataExtType>" + type +
         "</DataExtType><AssignToObject>" + assign_to + "</AssignToObject></DataExtDefRet>\n";
}

// With no records the reply has status 1 and no content, which is how a query that found nothing
// is told from one that succeeded with results.
std::string definitions(const std::string& records) {
  return reply("DataExtDefQueryRs", records.empty() ? "statusCode=\"1\" statusMessage=\"none\"" : scripted::kOk,
               records);
}

const std::string kQueryOwn =
    envelope("<DataExtDefQueryRq requestID=\"1688\"><OwnerID>" + kOwner + "</OwnerID></DataExtDefQueryRq>");

// The base class supplies qb_. Tests that run a table make a new transport for each case instead,
// so that request counts and the last status start fresh.
class QbDataExtTest : public scripted::TransportTest {};

}  // namespace

// The first query looks for the name with the wanted type, and a match ends the call after one
// request. Otherwise a second query looks for the name alone: a hit there is a type clash, and a
// miss leads to the add as the third request.
TEST_F(QbDataExtTest, EnsureDefinitionCostsOneQueryWhenPresentTwoAndAnAddWhenMissing) {
  struct {
    const char* what;
    std::string defs;
    size_t requests;  // queries and the add
  } const cases[] = {
      // present: one query, nothing added
      {"present", definition(kOwner, "StartDate", "STR255TYPE"), 1},
      // another assign-to object still counts as present
      {"other object", definition(kOwner, "StartDate", "STR255TYPE", "BuildAssembly"), 1},
      // QuickBooks may give our owner id back in lower case
      {"lower-case owner", definition("{04c1726a-9530-49e2-927f-91f5477ce3d0}", "StartDate", "STR255TYPE"), 1},
      // none at all: two queries and one add
      {"missing", "", 3},
      // a name differing in letter case is another definition
      {"other case name", definition(kOwner, "startdate", "STR255TYPE"), 3},
      // another owner's definition of the name is not ours
      {"other owner", definition("{11111111-2222-3333-4444-555555555555}", "StartDate", "INTTYPE"), 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scripted::Transport qb(env_.root().c_str());
    qb.answer(definitions(c.defs));
    // The second query is a request of its own and gets the same answer as the first. When the
    // definition is present, this reply and the next one stay unused.
    qb.answer(definitions(c.defs));
    qb.answer(reply("DataExtDefAddRs", "statusCode=\"3100\" statusMessage=\"refused\""));
    qb.EnsureOwnDataExtDef("StartDate", "STR255TYPE", "Company");
    // A fatal check, because the lines below index into the requests and would read past the end
    // if fewer had been sent.
    ASSERT_EQ(c.requests, qb.requests().size());
    EXPECT_EQ(kQueryOwn, qb.requests()[0]);
    if (c.requests == 3) {
      EXPECT_EQ(kQueryOwn, qb.requests()[1]);
      // the refusal is not looked at
      EXPECT_EQ(envelope("<DataExtDefAddRq requestID=\"8888\"><DataExtDefAdd><OwnerID>" + kOwner +
                         "</OwnerID><DataExtName>StartDate</DataExtName><DataExtType>STR255TYPE</DataExtType>"
                         "<AssignToObject>Company</AssignToObject></DataExtDefAdd></DataExtDefAddRq>"),
                qb.requests()[2]);
      EXPECT_EQ(3100, qb.GetStatusCode());
    }
  }
}

// A definition QuickBooks refused to make would leave every later value of it
// refused with no word why; the refusal raises with QuickBooks' status.
TEST_F(QbDataExtTest, DefinitionAddRefusedWithAnErrorThrowsQuickBooksStatus) {
  qb_.answer(definitions(""));
  qb_.answer(definitions(""));
  qb_.answer(reply("DataExtDefAddRs", "statusCode=\"3170\" statusSeverity=\"Error\" statusMessage=\"In use.\""));
  try {
    qb_.EnsureOwnDataExtDef("StartDate", "STR255TYPE", "Company");
    FAIL() << "no exception";
  } catch (CQbException e) {
    EXPECT_STREQ("In use.", e.GetErrorMessage());
    EXPECT_EQ(3170, e.GetStatusCode());
  }
  EXPECT_EQ(3u, qb_.requests().size());
  // a warning says the definition was made
  scripted::Transport qb(env_.root().c_str());
  qb.answer(definitions(""));
  qb.answer(definitions(""));
  qb.answer(reply("DataExtDefAddRs", "statusCode=\"530\" statusSeverity=\"Warn\" statusMessage=\"partly\""));
  qb.EnsureOwnDataExtDef("StartDate", "STR255TYPE", "Company");
  EXPECT_EQ(530, qb.GetStatusCode());
}

// The query by name and type misses because the type differs, and the query by name then hits,
// which gives the exception. No reply is queued for an add, and the count of two confirms that
// none was sent.
TEST_F(QbDataExtTest, DefinitionOfAnotherValueTypeThrowsBeforeAnyAdd) {
  for (const char* type : {"INTTYPE", "str255type"}) {  // letter case of a type counts
    SCOPED_TRACE(type);
    scripted::Transport qb(env_.root().c_str());
    qb.answer(definitions(definition(kOwner, "LastUpToDate", type)));
    qb.answer(definitions(definition(kOwner, "LastUpToDate", type)));
    try {
      qb.EnsureOwnDataExtDef("LastUpToDate", "STR255TYPE", "Company");
      // Without this line a call that returns normally would skip the catch block and the case
      // would pass unnoticed.
      FAIL() << "no exception";
    } catch (CQbException e) {
      EXPECT_STREQ("LastUpToDate already exists but different with different data type", e.GetErrorMessage());
    }
    EXPECT_EQ(2u, qb.requests().size());
  }
}

// Owner zero definitions are asked for by object, not by owner, so the reply can hold definitions
// of other owners too. The owner has to be checked on each record, and an absent OwnerID does not
// count as zero.
TEST_F(QbDataExtTest, OwnerZeroIsQueriedByAssignToObjectAndMatchesOnlyOwnerZero) {
  struct {
    const char* what;
    std::string defs;
    BOOL exists;
  } const cases[] = {
      {"owner 0", definition("0", "Colour", "STR255TYPE", "Customer"), TRUE},
      // a definition without OwnerID is no public one
      {"no owner", definition("", "Colour", "STR255TYPE", "Customer"), FALSE},
      {"private owner", definition(kOwner, "Colour", "STR255TYPE", "Customer"), FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scripted::Transport qb(env_.root().c_str());
    qb.answer(definitions(c.defs));
    EXPECT_EQ(c.exists, qb.OwnerZeroDataExtDefExists("Colour", "STR255TYPE", "Customer"));
    EXPECT_EQ(envelope("<DataExtDefQueryRq requestID=\"1688\"><AssignToObject>Customer</AssignToObject>"
                       "</DataExtDefQueryRq>"),
              qb.requests().at(0));
  }
}

TEST_F(QbDataExtTest, NameTestIgnoresTheValueType) {
  qb_.answer(definitions(definition(kOwner, "BuildValue", "INTTYPE", "BuildAssembly")));
  // Each of the two tests below sends its own query, even for the same name and object, so two
  // replies are needed.
  qb_.answer(definitions(definition(kOwner, "BuildValue", "INTTYPE", "BuildAssembly")));
  EXPECT_TRUE(qb_.OwnDataExtDefNameExists("BuildValue", "BuildAssembly"));
  // The same record satisfies the test by name and fails the one that also compares the type. That
  // is the difference EnsureOwnDataExtDef uses to recognise a clash.
  EXPECT_FALSE(qb_.OwnDataExtDefExists("BuildValue", "STR255TYPE", "BuildAssembly"));
}

TEST_F(QbDataExtTest, ValueRequestTextsEscapeEveryValue) {
  CTime last_day(2010, 12, 31, 23, 59, 59);
  struct {
    const char* what;
    std::function<void(CQbRequestBase&)> send;
    std::string element;
  } const cases[] = {
      {"company mod", [](CQbRequestBase& qb) { EXPECT_TRUE(qb.ModOwnCompanyDataExt("A&B", "<1>")); },
       "<DataExtModRq requestID=\"1688\"><DataExtMod><OwnerID>" + kOwner +
           "</OwnerID><DataExtName>A&amp;B</DataExtName><OtherDataExtType>Company</OtherDataExtType>"
           "<DataExtValue>&lt;1&gt;</DataExtValue></DataExtMod></DataExtModRq>"},
      {"company add, owner 0", [](CQbRequestBase& qb) { EXPECT_TRUE(qb.AddOwnerZeroCompanyDataExt("Note", "x")); },
       "<DataExtAddRq requestID=\"1688\"><DataExtAdd><OwnerID>0</OwnerID><DataExtName>Note</DataExtName>"
       "<OtherDataExtType>Company</OtherDataExtType><DataExtValue>x</DataExtValue></DataExtAdd></DataExtAddRq>"},
      // no date-time is written as "0"
      {"time mod, no date",
       [](CQbRequestBase& qb) { EXPECT_TRUE(qb.ModOwnCompanyDataExtTime("LastUpToDate", nullptr)); },
       "<DataExtModRq requestID=\"1688\"><DataExtMod><OwnerID>" + kOwner +
           "</OwnerID><DataExtName>LastUpToDate</DataExtName><OtherDataExtType>Company</OtherDataExtType>"
           "<DataExtValue>0</DataExtValue></DataExtMod></DataExtModRq>"},
      {"time add", [&](CQbRequestBase& qb) { EXPECT_TRUE(qb.AddCompanyDataExtTime("0", "LastUpToDate", &last_day)); },
       "<DataExtAddRq requestID=\"1688\"><DataExtAdd><OwnerID>0</OwnerID><DataExtName>LastUpToDate</DataExtName>"
       "<OtherDataExtType>Company</OtherDataExtType><DataExtValue>2010-12-31T23:59:59+00:00</DataExtValue>"
       "</DataExtAdd></DataExtAddRq>"},
      {"list record mod",
       [](CQbRequestBase& qb) { EXPECT_TRUE(qb.ModOwnListDataExt("80000001-1", "Size", "L&XL", "Customer")); },
       "<DataExtModRq requestID=\"1688\"><DataExtMod><OwnerID>" + kOwner +
           "</OwnerID><DataExtName>Size</DataExtName><DataExtValue>L&amp;XL</DataExtValue>"
           "<ListDataExtType>Customer</ListDataExtType><ListID>80000001-1</ListID></DataExtMod></DataExtModRq>"},
      {"transaction add",
       [](CQbRequestBase& qb) { qb.AddTxnDataExt("BuildAssembly", "1A2-1<3", nullptr, "BuildValue", "12.50&"); },
       "<DataExtAddRq requestID=\"8888\"><DataExtAdd><OwnerID>" + kOwner +
           "</OwnerID><DataExtName>BuildValue</DataExtName><TxnDataExtType>BuildAssembly</TxnDataExtType>"
           "<TxnID>1A2-1&lt;3</TxnID><DataExtValue>12.50&amp;</DataExtValue></DataExtAdd></DataExtAddRq>"},
      // with a macro the transaction id is never sent
      {"transaction add by macro",
       [](CQbRequestBase& qb) { qb.AddTxnDataExt("BuildAssembly", "1A2-13", "TxnID:\"0\"\t", "BuildValue", "1"); },
       "<DataExtAddRq requestID=\"8888\"><DataExtAdd><OwnerID>" + kOwner +
           "</OwnerID><DataExtName>BuildValue</DataExtName><TxnDataExtType>BuildAssembly</TxnDataExtType>"
           "<TxnID useMacro=\"TxnID:&quot;0&quot;&#9;\"></TxnID><DataExtValue>1</DataExtValue></DataExtAdd>"
           "</DataExtAddRq>"},
      {"definition delete", [](CQbRequestBase& qb) { qb.DeleteOwnDataExtDef("Start<Date"); },
       "<DataExtDefDelRq requestID=\"1688\"><OwnerID>" + kOwner +
           "</OwnerID><DataExtName>Start&lt;Date</DataExtName></DataExtDefDelRq>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scripted::Transport qb(env_.root().c_str());
    qb.answer(reply("DataExtRs", "statusCode=\"3120\" statusMessage=\"refused\""));
    c.send(qb);
    ASSERT_EQ(1u, qb.requests().size());
    EXPECT_EQ(envelope(c.element), qb.requests()[0]);
    EXPECT_EQ(3120, qb.GetStatusCode());  // kept, not acted on
  }
}

TEST_F(QbDataExtTest, RecordListsGoInOneRequestAndEmptyListsSendNothing) {
  CQbObjectList empty;
  qb_.AddDataExts(nullptr);
  qb_.AddDataExts(&empty);
  qb_.ModDataExts(&empty);
  EXPECT_TRUE(qb_.requests().empty());

  CQbObjectList list;
  for (const char* id : {"1", "2", "3"}) {
    CQbObject* record = new CQbObject;
    record->InitOwnDataExt("Size", "Customer", id, "A&B");
    list.Add(record);
  }
  qb_.answer(reply("DataExtAddRs", scripted::kOk));
  qb_.answer(reply("DataExtModRs", scripted::kOk));
  qb_.AddDataExts(&list);
  qb_.ModDataExts(&list);
  ASSERT_EQ(2u, qb_.requests().size());
  std::string body;
  for (const char* id : {"1", "2", "3"})
    body += "<OwnerID>" + kOwner +
            "</OwnerID><DataExtName>Size</DataExtName><ListDataExtType>Customer"
            "</ListDataExtType><DataExtValue>A&amp;B</DataExtValue><ListObjRef><ListID>" +
            std::string(id) + "</ListID></ListObjRef>|";
  std::string add, mod;
  size_t at = 0;
  for (size_t bar; (bar = body.find('|', at)) != std::string::npos; at = bar + 1) {
    add += "<DataExtAdd>" + body.substr(at, bar - at) + "</DataExtAdd>";
    mod += "<DataExtMod>" + body.substr(at, bar - at) + "</DataExtMod>";
  }
  EXPECT_EQ(envelope("<DataExtAddRq requestID=\"8888\">" + add + "</DataExtAddRq>"), qb_.requests()[0]);
  EXPECT_EQ(envelope("<DataExtModRq requestID=\"8888\">" + mod + "</DataExtModRq>"), qb_.requests()[1]);
}
