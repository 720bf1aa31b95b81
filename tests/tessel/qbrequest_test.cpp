// The request layer against a scripted transport: the request texts, the
// status of the last reply, and what a closed connection does.
#include <gtest/gtest.h>

#include "tests/support/testenv.h"
#include "tests/tessel/scripted_transport.h"

using scripted::envelope;
using scripted::reply;

namespace {

// Adds nothing of its own and only gives these tests their suite name. The pattern throughout is
// to script a reply with qb_.answer, make the call, then look at the recorded requests or at the
// status.
class QbRequestBaseTest : public scripted::TransportTest {};

}  // namespace

TEST_F(QbRequestBaseTest, RequestTextsAreExactAndOnOneLine) {
  CQbAttrList attrs;
  attrs.Add("iterator", "Start");
  attrs.Add("iteratorID", "{a\"b}");
  CQbFieldList fields;
  fields.Add("MaxReturned", "500");
  fields.AddRef("AccountRef", "FullName", "Tools & <Dies>");
  // The request texts are built while the table is filled, before any comparison. Requests made
  // from fields carry the ID 1688 and those made from ready text 8888, the same on every call, so
  // whole texts can be compared.
  struct {
    const char* what;
    CString text;
    std::string expected;
  } const cases[] = {
      // neither attributes nor fields: only the requestID, then the end tag
      {"empty object request", qb_.BuildObjectRequest("CompanyQueryRq", nullptr, nullptr),
       envelope("<CompanyQueryRq requestID=\"1688\"></CompanyQueryRq>")},
      // attributes inside the start tag, escaped; fields escaped too
      {"object request", qb_.BuildObjectRequest("ItemInventoryQueryRq", &attrs, &fields),
       envelope("<ItemInventoryQueryRq requestID=\"1688\" iterator=\"Start\" iteratorID=\"{a&quot;b}\">"
                "<MaxReturned>500</MaxReturned><AccountRef><FullName>Tools &amp; &lt;Dies&gt;</FullName>"
                "</AccountRef></ItemInventoryQueryRq>")},
      // a null body: start tag directly followed by the end tag
      {"text request, null body", qb_.BuildTextRequest("DataExtAddRq", nullptr),
       envelope("<DataExtAddRq requestID=\"8888\"></DataExtAddRq>")},
      // the body of a text request is taken as it stands, not escaped again
      {"text request", qb_.BuildTextRequest("DataExtAddRq", "<DataExtAdd>&amp;</DataExtAdd>"),
       envelope("<DataExtAddRq requestID=\"8888\"><DataExtAdd>&amp;</DataExtAdd></DataExtAddRq>")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.expected, std::string(c.text));
  }
}

TEST_F(QbRequestBaseTest, RawRequestHasNoElementOfItsOwn) {
  qb_.answer(reply("HostQueryRs", scripted::kOk, "<HostRet><ProductName>Stand-in</ProductName></HostRet>"));
  // The text is only wrapped in the envelope and gets no requestID. The response belongs to the
  // caller, hence the delete at the end.
  CQbResponse* host = qb_.SendRequest("<HostQueryRq></HostQueryRq>");
  ASSERT_EQ(1u, qb_.requests().size());
  EXPECT_EQ(envelope("<HostQueryRq></HostQueryRq>"), qb_.requests()[0]);
  // The last request is kept as it was sent, envelope included.
  EXPECT_EQ(qb_.requests()[0], std::string(qb_.GetLastRequest()));
  delete host;
}

TEST_F(QbRequestBaseTest, StatusGettersBeforeAfterFailureAndWithoutStatusCode) {
  // before any request
  EXPECT_EQ(-1, qb_.GetStatusCode());
  EXPECT_STREQ("Internal Error : QuickBooks connection function failed", qb_.GetStatusMessage());

  qb_.answer(reply("DataExtModRs", "statusCode=\"3120\" statusSeverity=\"Error\" statusMessage=\"No &quot;x&quot;\""));
  // The call returns true although the reply is an error: the result says that the request was
  // sent and answered, not that QuickBooks accepted it. That has to be read from the status.
  EXPECT_TRUE(qb_.ModOwnCompanyDataExt("StartDate", "0"));
  EXPECT_EQ(3120, qb_.GetStatusCode());
  EXPECT_STREQ("No \"x\"", qb_.GetStatusMessage());

  // a failed send leaves no reply behind
  qb_.fail("Error = 80040400, broken\n");
  try {
    qb_.ModOwnCompanyDataExt("StartDate", "0");
    FAIL() << "a failed send must throw";
  } catch (CQbException e) {
    // The exception text is a fixed prefix followed by the transport's own message, with its line
    // break kept.
    EXPECT_STREQ("Failure in sending XML : Error = 80040400, broken\n", e.GetErrorMessage());
  }
  // The reply with code 3120 must be gone by now, or its status would be taken for the outcome of
  // the failed request. The reason for the failure stays readable through GetLastError.
  EXPECT_EQ(nullptr, qb_.GetLastResponse());
  EXPECT_EQ(-1, qb_.GetStatusCode());
  EXPECT_STREQ("Internal Error : QuickBooks connection function failed", qb_.GetStatusMessage());
  EXPECT_STREQ("Failure in sending XML : Error = 80040400, broken\n", qb_.GetLastError());

  // a reply without statusCode reads as 0
  qb_.answer(reply("DataExtModRs", "statusSeverity=\"Info\""));
  qb_.ModOwnCompanyDataExt("StartDate", "0");
  // 0 here and -1 above keep two cases apart: a reply that names no code, and no reply at all.
  EXPECT_EQ(0, qb_.GetStatusCode());
  EXPECT_STREQ("", qb_.GetStatusMessage());
}

// Whether QuickBooks took a request is one rule for every store and query:
// an error severity refuses; information, warnings and a reply without a
// severity pass; no reply at all is no acceptance.
TEST_F(QbRequestBaseTest, OnlyAnErrorSeverityRefusesARequest) {
  EXPECT_FALSE(qb_.IsAccepted());  // nothing sent yet
  struct {
    const char* attributes;
    bool accepted;
  } const cases[] = {
      {scripted::kOk, true},
      {"statusCode=\"1\" statusSeverity=\"Info\" statusMessage=\"no match\"", true},
      {"statusCode=\"530\" statusSeverity=\"Warn\" statusMessage=\"partly\"", true},
      {"statusCode=\"3100\" statusMessage=\"no severity\"", true},
      {"statusCode=\"3180\" statusSeverity=\"Error\" statusMessage=\"not saved\"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes);
    qb_.answer(reply("DataExtDefDelRs", c.attributes));
    // The call itself does not throw, not even for the refused case; the caller must ask
    // IsAccepted or call ThrowIfRefused afterwards.
    qb_.DeleteOwnDataExtDef("StartDate");
    // IsAccepted is compared with FALSE first, to get a plain bool that can be matched with the
    // table's.
    EXPECT_EQ(c.accepted, qb_.IsAccepted() != FALSE);
    if (c.accepted) {
      EXPECT_NO_THROW(qb_.ThrowIfRefused());
    } else {
      try {
        qb_.ThrowIfRefused();
        FAIL() << "no exception";
      } catch (CQbException e) {
        EXPECT_STREQ("not saved", e.GetErrorMessage());
        // The exception carries the code as well as the message, so a handler can tell refusals
        // apart.
        EXPECT_EQ(3180, e.GetStatusCode());
      }
    }
  }
}

TEST_F(QbRequestBaseTest, UnparsableReplyThrowsAndLeavesNoReply) {
  qb_.answer(reply("CustomerQueryRs", scripted::kOk));
  // A good reply comes first so that there is a status to lose; the -1 at the end then shows that
  // the broken reply did not leave the old one in place.
  delete qb_.QueryCustomer(nullptr);
  qb_.answer("<QBXML><QBXMLMsgsRs>");
  EXPECT_THROW(delete qb_.QueryCustomer(nullptr), CQbException);
  EXPECT_EQ(-1, qb_.GetStatusCode());
}

TEST_F(QbRequestBaseTest, ClosedConnectionSendsNothingAndKeepsTheLastReply) {
  // Code 1 is neither the 0 of a reply without a code nor the -1 of a missing reply, so the final
  // checks can tell that it is this very reply that was kept.
  qb_.answer(reply("CustomerQueryRs", "statusCode=\"1\" statusMessage=\"no match\""));
  delete qb_.QueryCustomer(nullptr);
  qb_.set_open(false);
  CStringArray items, values;
  items.Add("Widget");
  values.Add("1.00");
  CTime day(2011, 1, 5, 0, 0, 0);
  CQbObject record;
  record.SetType("Customer");
  CQbObjectList list;

  EXPECT_EQ(nullptr, qb_.QueryCustomer(nullptr));
  EXPECT_EQ(nullptr, qb_.QueryItemInventory(nullptr));
  EXPECT_EQ(nullptr, qb_.QueryCompany());
  EXPECT_EQ(nullptr, qb_.GetPreferences());
  EXPECT_EQ(nullptr, qb_.GetCustomer("80000001-1"));
  EXPECT_EQ(nullptr, qb_.QueryInventoryValuationSummary(&day, "Inventory"));
  // Calls with a yes or no result answer false on a closed connection, which for
  // OwnDataExtDefExists means "not known" as much as "not there".
  EXPECT_FALSE(qb_.ModOwnCompanyDataExt("StartDate", "0"));
  EXPECT_FALSE(qb_.AddOwnCompanyDataExtTime("StartDate", nullptr));
  EXPECT_FALSE(qb_.ModOwnListDataExt("1", "n", "v", "Customer"));
  EXPECT_FALSE(qb_.OwnDataExtDefExists("StartDate", "STR255TYPE", "Company"));
  EXPECT_FALSE(qb_.DeleteTxn("1-1", "InventoryAdjustment"));
  EXPECT_FALSE(qb_.AddValueAdjustments(day, "COGS", nullptr, nullptr, "m", items, values));
  // These calls return nothing, so only the request count below shows that they sent nothing. None
  // of them may throw either, as that would end the test.
  qb_.EnsureOwnDataExtDef("StartDate", "STR255TYPE", "Company");
  qb_.DeleteOwnDataExtDef("StartDate");
  qb_.AddTxnDataExt("BuildAssembly", "1-1", nullptr, "BuildValue", "1");
  qb_.AddObject(&record);
  qb_.ModObject(&record);
  qb_.AddDataExts(&list);

  // The one request is the customer query made while the connection was open.
  EXPECT_EQ(1u, qb_.requests().size());
  EXPECT_EQ(1, qb_.GetStatusCode());
  EXPECT_STREQ("no match", qb_.GetStatusMessage());
}

TEST(QbRequestBaseSizes, EstimatesCountTagsAndValue) {
  // "<FullName>Bolts</FullName>" has the name twice (16), the brackets and slash (5) and the value
  // (5), 26 bytes in all.
  EXPECT_EQ(2 * 8 + 5 + 5, CQbRequestBase::EstimateElementSize("FullName", "Bolts"));
  EXPECT_EQ(5, CQbRequestBase::EstimateElementSize("", ""));
  // "<ItemRef><FullName>Bolts</FullName></ItemRef>" is 45 bytes
  EXPECT_EQ(45, CQbRequestBase::EstimateNestedElementSize("ItemRef", "FullName", "Bolts"));
}
