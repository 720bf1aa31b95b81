// The qbcompany tool as a user runs it: a fixture becomes a company file that
// dumps and values as worked out by hand; bad fixtures and command lines are
// refused with a message and no file; sessions answer line by line.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/testenv.h"

namespace {

using ToolRun = testenv::ChildRun;

// Runs the tool with `input` on its standard input, in the test's private home.
ToolRun qbcompany(const testenv::ScopedEnv& /*home*/, std::vector<std::string> args, const std::string& input = "") {
  // The list is taken by value, so putting the tool's path in front changes only this call's copy.
  // The unread home parameter makes each caller hold a ScopedEnv before it can run the tool.
  args.insert(args.begin(), QBCOMPANY_PATH);
  return testenv::run_child(args, input);
}

using testenv::fixture_path;

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

using testenv::replaced;

// Written without a line break, because a session takes one request per line and the tests below
// end each request with their own newline.
const char kHostQuery[] = "<?xml version=\"1.0\"?><?qbxml version=\"2.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">"
                          "<HostQueryRq></HostQueryRq></QBXMLMsgsRq></QBXML>";

}  // namespace

// Creates one company file, then reads it back through two other commands. Each call is a run of
// its own, so what dump and valuation print comes from the file and not from memory left over from
// create.
TEST(QbCompanyTool, FixtureBecomesACompanyThatDumpsAndValues) {
  testenv::ScopedEnv env;
  const std::string file = env.path("shop.qbw");
  ToolRun made = qbcompany(env, {"create", fixture_path("backdated_bill_two_items.xml"), file});
  ASSERT_EQ(0, made.exit_code) << made.err;

  ToolRun dump = qbcompany(env, {"dump", file, "Bill"});
  EXPECT_EQ(0, dump.exit_code);
  // Counts the bills by searching again from one character past each hit. Without the ++at the
  // same "<BillRet>" would be found for ever; npos ends the loop.
  EXPECT_EQ(2u, [&] {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = dump.out.find("<BillRet>", at)) != std::string::npos; ++at) ++n;
    return n;
  }());
  EXPECT_NE(std::string::npos, dump.out.find("<TxnID>"));               // filled in
  EXPECT_LT(dump.out.find("2024-03-01"), dump.out.find("2024-03-03"));  // entry order, not date order
  // The "Bill" argument narrows the dump to that record type, so the fixture's invoice must not
  // appear.
  EXPECT_EQ(std::string::npos, dump.out.find("<InvoiceRet>"));

  // Bolt: 10 for 15.00, then 10 for 18.00 dated 03-03 though entered last;
  // the 4 sold on 03-05 go at the average 1.65, taking 6.60.
  struct {
    // The day handed to valuation; figures are those at the end of it, so a purchase or sale dated
    // that day is included.
    const char* date;
    // The whole output, one line per item: name, quantity, value. A name holding a comma is quoted
    // so that the line still splits into three fields. On the last day Bolt has 20 - 4 = 16 left,
    // worth 33.00 - 6.60 = 26.40.
    const char* expected;
  } const days[] = {
      {"2024-02-29", "Bolt,0,0.00\n\"Nuts, Hex\",0,0.00\n"},  // before anything: zero, the name quoted
      {"2024-03-02", "Bolt,10,15.00\n\"Nuts, Hex\",3,6.00\n"},
      {"2024-03-03", "Bolt,20,33.00\n\"Nuts, Hex\",3,6.00\n"},  // the backdated bill counts on its own day
      {"2024-03-05", "Bolt,16,26.40\n\"Nuts, Hex\",3,6.00\n"},
  };
  for (const auto& d : days) {
    SCOPED_TRACE(d.date);
    ToolRun v = qbcompany(env, {"valuation", file, d.date});
    EXPECT_EQ(0, v.exit_code) << v.err;
    EXPECT_EQ(d.expected, v.out);
  }
  // With the item type given as Assembly, neither Bolt nor "Nuts, Hex" is listed, and no heading
  // or zero line is printed in their place.
  EXPECT_EQ("", qbcompany(env, {"valuation", file, "2024-03-05", "Assembly"}).out);
}

// The sample company a user starts from, valued mid-month by hand: Gadget 20
// at 18.00 less 3 sold; Bolt 500 for 100.00 and 200 for 50.00, 40 sold at the
// average (8.57); Widget 100 at 5.00, 10 sold, then 50 for 325.00.
TEST(QbCompanyTool, SampleCompanyValuesAsWorkedByHand) {
  testenv::ScopedEnv env;
  const std::string file = env.path("sample.qbw");
  // The sample is kept outside the fixtures directory, so the path climbs two levels from there to
  // reach samples.
  ToolRun made = qbcompany(env, {"create", testenv::fixtures_dir() + "/../../samples/sample_company.xml", file});
  ASSERT_EQ(0, made.exit_code) << made.err;
  ToolRun inventory = qbcompany(env, {"valuation", file, "2024-03-12", "Inventory"});
  EXPECT_EQ(0, inventory.exit_code) << inventory.err;
  // Gadget: 360.00 - 3 * 18.00 = 306.00. Bolt: 700 cost 150.00, and 40 * 150 / 700 = 8.57 leaves
  // 141.43 for 660. Widget: 500.00 - 50.00 + 325.00 = 775.00 for 90 + 50 = 140. The parent item
  // Hardware gets a line of its own, which does not add up its sub-item's stock.
  EXPECT_EQ("Gadget,17,306.00\nHardware,0,0.00\nHardware:Bolt,660,141.43\nWidget,140,775.00\n", inventory.out);
  // The assembly shows up only here and not in the Inventory list above, so the two filters do not
  // overlap.
  EXPECT_EQ("Widget Pack,0,0.00\n", qbcompany(env, {"valuation", file, "2024-03-12", "Assembly"}).out);
  ToolRun checks = qbcompany(env, {"dump", file, "Check"});
  EXPECT_NE(std::string::npos, checks.out.find("<RefNumber>2045</RefNumber>"));
}

// Four of the five cases make a single change to a fixture that the other tests load successfully,
// so the refusal can be put down to that change. The fifth is a fragment whose elements are never
// closed.
TEST(QbCompanyTool, BadFixturesAreRefusedNamingWhatIsWrongAndWriteNoFile) {
  testenv::ScopedEnv env;
  const std::string good = testenv::read_file(fixture_path("backdated_bill_two_items.xml"));
  // An unreadable fixture would give empty text, and the cases built from it would then be refused
  // for the wrong reason.
  ASSERT_FALSE(good.empty());
  struct {
    const char* what;
    // The complete fixture text, held as a std::string because most cases are put together at run
    // time by replaced.
    std::string text;
    std::vector<std::string> named;  // what the message must mention
  } const cases[] = {
      {"unknown reference",
       replaced(good, "<FullName>Bolt</FullName></ItemRef><Quantity>4",
                "<FullName>Washer</FullName></ItemRef><Quantity>4"),
       {"InvoiceRet", "ItemRef", "Washer"}},
      {"malformed date", replaced(good, "2024-03-05", "2024-13-05"), {"InvoiceRet", "TxnDate", "2024-13-05"}},
      {"unknown record type",
       replaced(good, "<CustomerRet>", "<SpaceshipRet><Name>x</Name></SpaceshipRet><CustomerRet>"),
       {"SpaceshipRet"}},
      {"not XML at all", "<Company><BillRet>", {"not well-formed"}},
      // bytes FF FE C3: no UTF-8, whatever a name may hold
      {"not UTF-8",
       replaced(good, "<Company>", "<Company><CompanyRet><CompanyName>\xFF\xFE\xC3</CompanyName></CompanyRet>"),
       {"UTF-8", "line"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The counter goes up here and is reused unchanged on the next line, so input and output pair
    // up as bad1.xml and bad1.qbw. Fresh names keep a file from one case out of the next case's
    // check.
    const std::string in = env.path("bad" + std::to_string(++n) + ".xml");
    const std::string out = env.path("bad" + std::to_string(n) + ".qbw");
    testenv::write_file(in, c.text);
    ToolRun r = qbcompany(env, {"create", in, out});
    EXPECT_NE(0, r.exit_code);
    EXPECT_NE(std::string::npos, r.err.find("qbcompany: ")) << r.err;
    EXPECT_NE(std::string::npos, r.err.find(in + ": ")) << r.err;  // the fixture named
    for (const auto& word : c.named) EXPECT_NE(std::string::npos, r.err.find(word)) << r.err;
    // A refused fixture must not leave a partly filled company behind, even when the fault lies in
    // a record late in the text.
    EXPECT_FALSE(exists(out));
  }
  ToolRun missing = qbcompany(env, {"create", env.path("none.xml"), env.path("none.qbw")});
  EXPECT_NE(0, missing.exit_code);
  EXPECT_NE(std::string::npos, missing.err.find("none.xml"));

  // An existing file is never overwritten.
  const std::string taken = env.path("taken.qbw");
  testenv::write_file(taken, "keep me");
  // The fixture is a good one, so the existing target is the only reason left for create to fail.
  // The bytes are compared afterwards because a failing exit alone would not show that the file
  // was left as it was.
  EXPECT_NE(0, qbcompany(env, {"create", fixture_path("backdated_bill_two_items.xml"), taken}).exit_code);
  EXPECT_EQ("keep me", testenv::read_file(taken));
}

TEST(QbCompanyTool, SessionAnswersEachLineAndFaultsComeAndGo) {
  testenv::ScopedEnv env;
  const std::string file = env.path("shop.qbw");
  ASSERT_EQ(0, qbcompany(env, {"create", fixture_path("backdated_bill_two_items.xml"), file}).exit_code);
  // Four lines: a good request, a blank one, a request cut off in the middle of its tags, and a
  // good one again. The last shows that the session carries on after a parse error.
  const std::string input = std::string(kHostQuery) + "\n\n<QBXML><QBXMLMsgsRq\n" + kHostQuery + "\n";

  ToolRun s = qbcompany(env, {"session", file}, input);
  // A request that fails is reported within the output, so the session as a whole still ends with
  // success.
  EXPECT_EQ(0, s.exit_code) << s.err;
  const std::string parse_error =
      "--- error 0x80040400: QuickBooks found an error when parsing the provided XML text stream. ---\n";
  // find gives the first reply's end and rfind the last one's. Were there only one reply, both
  // would be the same position and the error could not lie between them.
  std::size_t first = s.out.find("</QBXML>\n--- end of reply ---\n");
  std::size_t failed = s.out.find(parse_error);
  std::size_t second = s.out.rfind("</QBXML>\n--- end of reply ---\n");
  ASSERT_NE(std::string::npos, first) << s.out;
  ASSERT_NE(std::string::npos, failed) << s.out;
  EXPECT_LT(first, failed);  // the blank line is skipped, the bad one answered in its place
  EXPECT_LT(failed, second);

  // Sets two kinds of fault at once: one by request number with an hresult, the other by request
  // name with a status code and message. They have to outlast this run, since the runs below list
  // and trigger them.
  ASSERT_EQ(0, qbcompany(env, {"fault", file, "request=2", "hresult=0x80040401", "requestName=TxnDelRq",
                               "statusCode=3170", "statusMessage=busy"})
                   .exit_code);
  ToolRun listed = qbcompany(env, {"fault", file});
  EXPECT_NE(std::string::npos, listed.out.find("request=2 hresult=0x80040401"));
  EXPECT_NE(std::string::npos, listed.out.find("requestName=TxnDelRq statusCode=3170 statusMessage=busy"));
  // The first request is answered and the second meets request=2, so the expected text runs from
  // the end of one reply straight into the error. The TxnDelRq fault stays quiet, as both requests
  // are host queries.
  ToolRun faulty =
      qbcompany(env, {"session", "--mode", "any", file}, std::string(kHostQuery) + "\n" + kHostQuery + "\n");
  EXPECT_NE(std::string::npos,
            faulty.out.find("--- end of reply ---\n--- error 0x80040401: Could not access QuickBooks. ---\n"))
      << faulty.out;

  ASSERT_EQ(0, qbcompany(env, {"fault", file, "clear"}).exit_code);
  EXPECT_EQ("", qbcompany(env, {"fault", file}).out);
  // Two requests are sent again because a single one would never reach the number the cleared
  // fault was set for.
  ToolRun clean = qbcompany(env, {"session", file}, std::string(kHostQuery) + "\n" + kHostQuery + "\n");
  EXPECT_EQ(std::string::npos, clean.out.find("--- error"));
}

// Each case is one command line that must fail with a telling message on standard error and
// nothing on standard output, so a script reading the output never takes a refusal for data.
TEST(QbCompanyTool, RefusalsGoToStandardErrorWithAFailingExit) {
  testenv::ScopedEnv env;
  const std::string file = env.path("shop.qbw");
  const std::string shared = env.path("shared.qbw");
  ASSERT_EQ(0, qbcompany(env, {"create", fixture_path("backdated_bill_two_items.xml"), file}).exit_code);
  ASSERT_EQ(0, qbcompany(env, {"create", fixture_path("open_in_multi_user_mode.xml"), shared}).exit_code);
  struct {
    const char* what;
    std::vector<std::string> args;
    // Only a part of the message, looked for anywhere in standard error, so wording around it may
    // change.
    const char* message;
  } const cases[] = {
      {"no command", {}, "no command"},
      {"unknown command", {"frobnicate"}, "unknown command \"frobnicate\""},
      {"impossible date", {"valuation", file, "2024-02-30"}, "\"2024-02-30\" is no date"},
      {"unknown item type", {"valuation", file, "2024-03-05", "Service"}, "Inventory or Assembly"},
      {"missing company file",
       {"dump", env.path("gone.qbw")},
       "Could not open the specified QuickBooks company data file."},
      {"unknown mode", {"session", "--mode", "shared", file}, "single, multi or any"},
      {"single-user session on a file open multi-user",
       {"session", shared},
       "--- error 0x80040410: The QuickBooks company data file is currently open in a mode other than the one "
       "specified by your application. ---"},
      {"fault without its hresult", {"fault", file, "request=2"}, "needs hresult="},
      {"fault that is no failure", {"fault", file, "request=2", "hresult=0x00000001"}, "is no failure"},
      {"fault setting of the other kind", {"fault", file, "request=2", "statusCode=3"}, "\"statusCode\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ToolRun r = qbcompany(env, c.args);
    EXPECT_NE(0, r.exit_code);
    EXPECT_NE(std::string::npos, r.err.find(c.message)) << r.err;
    EXPECT_EQ("", r.out);
  }
  // Three of the cases above give request=2 along with something wrong. An empty list shows that
  // the valid part was not stored before the rest was refused.
  EXPECT_EQ("", qbcompany(env, {"fault", file}).out);  // refused settings changed nothing
  // The same file opens with --mode any, so the refusal above came from the default single-user
  // mode and not from the file itself.
  ToolRun any = qbcompany(env, {"session", "--mode", "any", shared}, std::string(kHostQuery) + "\n");
  EXPECT_EQ(0, any.exit_code) << any.err;
  EXPECT_NE(std::string::npos, any.out.find("--- end of reply ---"));
}
