// The request processor through its COM interface, as a program reaches it:
// the order of calls, open modes, the single-user lock, faults of the N-th
// request, and the error information every failure leaves.

#include "platform/com/qbxmlrp.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "qbstandin/company.h"
#include "qbstandin/error.h"
#include "tests/support/testenv.h"

using namespace qbstandin;

namespace {

// The smallest useful document: one query that needs no records in the company file. An
// undisturbed reply to it contains a HostRet, which the tests look for.
const char kHostQuery[] = "<?xml version=\"1.0\"?><?qbxml version=\"2.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">"
                          "<HostQueryRq></HostQueryRq></QBXMLMsgsRq></QBXML>";

// One request processor object, made as a program makes it.
class Processor {
 public:
  // Fatal assertions cannot be used in a constructor, so a failed creation is only recorded and p_
  // may stay null; the destructor allows for that.
  Processor() {
    HRESULT hr = CoCreateInstance(CLSID_RequestProcessor, nullptr, CLSCTX_INPROC_SERVER, IID_IQbRequestProcessor,
                                  reinterpret_cast<void**>(&p_));
    EXPECT_EQ(S_OK, hr);
  }
  ~Processor() {
    if (p_) p_->Release();
  }
  // The object owns one COM reference, and a copy would release it a second time.
  Processor(const Processor&) = delete;
  Processor& operator=(const Processor&) = delete;
  // Gives direct access to the interface for calls the helpers do not cover, such as one with a
  // wrong ticket.
  IQbRequestProcessor* operator->() const { return p_; }

  // The temporary strings live until the end of the full expression, hence through the whole call.
  // The name can be changed so that two processors appear as different applications.
  HRESULT open(const std::string& app_name = "Quarnel") {
    return p_->OpenConnection(com::Bstr("").get(), com::Bstr(app_name).get());
  }
  // Stores the ticket in the member that send() and end() read, so calling this during a session
  // would write over the live ticket.
  HRESULT begin(const std::string& file, int mode) {
    return p_->BeginSession(com::Bstr(file).get(), mode, ticket.out());
  }
  // The reply is assigned on failure as well, so text from an earlier request cannot be mistaken
  // for the answer to this one.
  HRESULT send(const std::string& document, std::string* reply = nullptr) {
    com::Bstr out;
    HRESULT hr = p_->ProcessRequest(ticket.get(), com::Bstr(document).get(), out.out());
    if (reply) *reply = out.text();
    return hr;
  }
  // Leaves the ticket member as it is.
  HRESULT end() { return p_->EndSession(ticket.get()); }
  // Drops the reference early, without ending the session or closing the connection. Clearing the
  // pointer keeps the destructor from releasing again; the helpers must not be called afterwards.
  void release() {
    p_->Release();
    p_ = nullptr;
  }

  com::Bstr ticket;

 private:
  IQbRequestProcessor* p_ = nullptr;
};

// Processors are locals of the test bodies, so they are released before the destructor here
// uninitialises COM.
class RequestProcessorTest : public ::testing::Test {
 protected:
  RequestProcessorTest() { CoInitialize(nullptr); }
  ~RequestProcessorTest() override { CoUninitialize(); }

  // Makes a company file without records and returns its path. The multi_user setting plays the
  // part of QuickBooks holding the file open in multi-user mode.
  std::string company(const std::string& name, bool multi_user = false) {
    Settings s;
    s.multi_user = multi_user;
    std::string path = env.path(name);
    CompanyFile::create(path, s);
    return path;
  }

  testenv::ScopedEnv env;
};

}  // namespace

// Walks through the states in order: no connection, connection without session, open session,
// closed again. Each step relies on the state the one before it left, so the calls cannot be
// reordered freely.
TEST_F(RequestProcessorTest, CallsOutOfOrderFailWithTheirOwnResult) {
  const std::string path = company("order.qbw");
  Processor rp;
  EXPECT_EQ(static_cast<HRESULT>(0x8004040F), rp.send(kHostQuery));
  EXPECT_EQ("The \"OpenConnection\" method has not been called.", com::take_error_description());
  EXPECT_EQ(static_cast<HRESULT>(0x8004040F), rp.begin(path, 0));
  EXPECT_EQ(static_cast<HRESULT>(0x8004040F), rp->CloseConnection());
  // A connection without an application name is refused and leaves the object unconnected, since
  // the open() below still succeeds.
  EXPECT_EQ(static_cast<HRESULT>(0x80040415), rp.open(""));
  EXPECT_EQ("A call to the \"OpenConnection\" method must include the name of your application.",
            com::take_error_description());

  ASSERT_EQ(S_OK, rp.open());
  EXPECT_EQ("", com::take_error_description());  // success leaves no error object behind
  EXPECT_EQ(static_cast<HRESULT>(0x80040412), rp.open());
  // With a connection in place the same request now fails for lack of a session, with a different
  // code than at the start.
  EXPECT_EQ(static_cast<HRESULT>(0x8004040C), rp.send(kHostQuery));
  EXPECT_EQ("The \"BeginSession\" method has not been called or it did not succeed.", com::take_error_description());
  EXPECT_EQ(static_cast<HRESULT>(0x8004040C), rp.end());
  // These failures differ by cause: no file name, a file that does not exist, and a mode that is
  // none of the open modes. None of them starts a session, so begin() can succeed further down.
  EXPECT_EQ(static_cast<HRESULT>(0x80040417), rp.begin("", 0));
  EXPECT_EQ(static_cast<HRESULT>(0x80040403), rp.begin(env.path("no such file.qbw"), 0));
  EXPECT_EQ("Could not open the specified QuickBooks company data file.", com::take_error_description());
  EXPECT_EQ(static_cast<HRESULT>(0x80040425), rp.begin(path, 3));
  EXPECT_EQ(nullptr, rp.ticket.get());

  ASSERT_EQ(S_OK, rp.begin(path, 0));
  const std::string ticket = rp.ticket.text();
  // 32 hexadecimal digits, four hyphens and two braces make 38 characters.
  ASSERT_EQ(38u, ticket.size());  // a braced GUID
  EXPECT_EQ('{', ticket.front());
  // A separate string receives the result, so that the ticket of the running session in rp.ticket
  // is not lost.
  com::Bstr second;
  EXPECT_EQ(static_cast<HRESULT>(0x80040411), rp->BeginSession(com::Bstr(path).get(), 0, second.out()));
  EXPECT_EQ("Before calling the \"BeginSession\" method, you must call the \"EndSession\" method to terminate "
            "the current session.",
            com::take_error_description());
  // The connection cannot be closed under an open session; the calls that follow still find both
  // in place.
  EXPECT_EQ(static_cast<HRESULT>(0x8004042E), rp->CloseConnection());

  // Has the form of a ticket but is not the one this session was given.
  com::Bstr wrong("{00000000-0000-0000-0000-000000000000}"), name;
  // The calls are made while this array is being filled, before the loop checks their results. A
  // wrong ticket must not end the session, not even through EndSession, as the valid call after
  // the loop shows.
  struct {
    const char* what;
    HRESULT hr;
  } const bad_ticket[] = {
      {"ProcessRequest", rp->ProcessRequest(wrong.get(), com::Bstr(kHostQuery).get(), name.out())},
      {"GetCurrentCompanyFileName", rp->GetCurrentCompanyFileName(wrong.get(), name.out())},
      {"EndSession", rp->EndSession(wrong.get())},
      {"EndSession with no ticket", rp->EndSession(nullptr)},
  };
  for (const auto& c : bad_ticket) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(static_cast<HRESULT>(0x8004040D), c.hr);
  }
  EXPECT_EQ(nullptr, name.get());

  ASSERT_EQ(S_OK, rp->GetCurrentCompanyFileName(rp.ticket.get(), name.out()));
  EXPECT_EQ(path, name.text());
  ASSERT_EQ(S_OK, rp.end());
  // The ticket was valid a moment ago, yet the result is that of a missing session and not
  // 0x8004040D, that of a wrong ticket.
  EXPECT_EQ(static_cast<HRESULT>(0x8004040C), rp->EndSession(com::Bstr(ticket).get()));  // spent ticket
  ASSERT_EQ(S_OK, rp->CloseConnection());
  ASSERT_EQ(S_OK, rp.open());  // a closed connection opens again
}

// Of the combinations listed, only a single-user request on a multi-user file conflicts; not
// caring about the mode succeeds with either kind of file.
TEST_F(RequestProcessorTest, SingleUserRequestFailsWhileQuickBooksHasTheFileMultiUser) {
  struct {
    const char* what;
    bool multi_user;
    int mode;
    HRESULT expected;
  } const cases[] = {
      {"multi-user file, single-user asked", true, qbFileOpenSingleUser, static_cast<HRESULT>(0x80040410)},
      {"multi-user file, do not care", true, qbFileOpenDoNotCare, S_OK},
      {"multi-user file, multi-user asked", true, qbFileOpenMultiUser, S_OK},
      {"single-user file, single-user asked", false, qbFileOpenSingleUser, S_OK},
      {"single-user file, do not care", false, qbFileOpenDoNotCare, S_OK},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A file of its own for each case, because the mode is set when the file is created.
    const std::string path = company("mode" + std::to_string(++n) + ".qbw", c.multi_user);
    Processor rp;
    ASSERT_EQ(S_OK, rp.open());
    EXPECT_EQ(c.expected, rp.begin(path, c.mode));
    if (FAILED(c.expected)) {
      EXPECT_EQ("The QuickBooks company data file is currently open in a mode other than the one specified by "
                "your application.",
                com::take_error_description());
      EXPECT_EQ(static_cast<HRESULT>(0x8004040C), rp.send(kHostQuery));  // no session came of it
    } else {
      EXPECT_EQ(S_OK, rp.end());
    }
  }
}

namespace {

// What a user who may only read `path` meets: "" when the session is refused
// as QuickBooks refuses it and a write made anyway gives SQLite's reason.
std::string read_only_user_sees(const std::string& path) {
  // The result is a string and not a test assertion because this also runs in a forked child,
  // whose assertion failures would not reach the parent process. The first thing that differs from
  // the expectation is returned.
  for (int mode : {qbFileOpenSingleUser, qbFileOpenMultiUser, qbFileOpenDoNotCare}) {
    Processor rp;
    if (rp.open() != S_OK) return "no connection";
    if (rp.begin(path, mode) != static_cast<HRESULT>(0x80040403)) return "session not refused";
    if (com::take_error_description() != "Could not open the specified QuickBooks company data file.")
      return "wrong description";
  }
  // Goes around BeginSession and writes through CompanyFile directly. Opening is inside the try
  // block too, so a failure at either point is judged by its message.
  try {
    CompanyFile file(path);
    file.add_data_ext_def({"{04C1726A-0000-0000-0000-000000000000}", "StartDate", "STR255TYPE", {"Company"}});
    return "write made";
  } catch (const StandInError& e) {
    const std::string what = e.what();
    // The message has to give the real reason and the path. One that says the definition already
    // exists would hide that the file cannot be written.
    if (what.find("readonly") == std::string::npos || what.find("already defined") != std::string::npos ||
        what.find(path) == std::string::npos)
      return "write failed with \"" + what + "\"";
  }
  return "";
}

}  // namespace

TEST_F(RequestProcessorTest, FileTheUserMayOnlyReadIsRefusedAtBeginSession) {
  {
    // No write permission at all: refused even to an administrator, as
    // QuickBooks refuses a read-only file.
    const std::string path = company("mode444.qbw");
    ASSERT_EQ(0, ::chmod(path.c_str(), 0444));
    Processor rp;
    ASSERT_EQ(S_OK, rp.open());
    EXPECT_EQ(static_cast<HRESULT>(0x80040403), rp.begin(path, qbFileOpenDoNotCare));
    EXPECT_EQ("Could not open the specified QuickBooks company data file.", com::take_error_description());
    // Root is not bound by permission bits, so the direct write in the helper could succeed for
    // it; only an ordinary user can expect both refusals.
    if (::geteuid() != 0) {
      EXPECT_EQ("", read_only_user_sees(path));
    }
  }
  // Only root can switch to another user, so this part is skipped in an ordinary run.
  if (::geteuid() == 0) {
    // A file of another user that this one may only read: run as nobody,
    // in a folder where SQLite may keep its shared-memory file.
    const std::string dir = env.path("shared");
    ASSERT_EQ(0, ::mkdir(dir.c_str(), 0777));
    // mkdir() applies the umask to its mode, for example 0777 becomes 0755 under 022; chmod() does
    // not.
    ASSERT_EQ(0, ::chmod(dir.c_str(), 0777));         // past the umask
    // Without search permission on the parent folder the other user could not reach the file at
    // all, and the refusal would prove nothing about read-only access.
    ASSERT_EQ(0, ::chmod(env.root().c_str(), 0755));  // the test's own folder, made 0700
    const std::string path = company("shared/theirs.qbw");
    ASSERT_EQ(0, ::chmod(path.c_str(), 0644));
    const pid_t child = ::fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
      // The group has to change first: once the user id has been given up, the process no longer
      // has the right to change its group.
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
      const std::string seen = read_only_user_sees(path);
      // The reason goes to stderr since the exit status can only say that something differed.
      // Leaving through _exit skips destructors and exit handlers, so the child does not tear down
      // the test environment it shares with its parent.
      if (!seen.empty()) std::fprintf(stderr, "%s\n", seen.c_str());
      ::_exit(seen.empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    // Tells a crash from an ordinary exit before the code is read: 1 means an unexpected result, 2
    // that the user could not be switched.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
  }
}

// The same lock is met from three sides: by a second processor, by a CompanyFile opened directly,
// and after its holder has gone.
TEST_F(RequestProcessorTest, SingleUserSessionKeepsOthersOutUntilItEnds) {
  const std::string path = company("locked.qbw");
  Processor first, second;
  ASSERT_EQ(S_OK, first.open());
  ASSERT_EQ(S_OK, second.open("Strikel"));
  ASSERT_EQ(S_OK, first.begin(path, qbFileOpenSingleUser));
  EXPECT_EQ(static_cast<HRESULT>(0x80040422), second.begin(path, qbFileOpenSingleUser));
  EXPECT_EQ("This application requires Single User file access mode and there is already another application "
            "sharing data with this QuickBooks company data file.",
            com::take_error_description());
  // The code depends on what the newcomer asked for: 0x80040422 if it wants the file to itself,
  // 0x8004041B if it would have shared it.
  EXPECT_EQ(static_cast<HRESULT>(0x8004041B), second.begin(path, qbFileOpenDoNotCare));
  {
    // The block closes this extra handle before the sessions change hands below.
    CompanyFile other(path);  // any other holder of the file is kept out as well
    EXPECT_THROW(other.lock_single_user(), StandInError);
  }
  ASSERT_EQ(S_OK, first.end());
  ASSERT_EQ(S_OK, second.begin(path, qbFileOpenSingleUser));

  // An object let go with its session still open lets go of the file too.
  second.release();
  // Succeeds only if the release above gave up the lock, since a single-user session tolerates no
  // other holder.
  ASSERT_EQ(S_OK, first.begin(path, qbFileOpenSingleUser));
}

TEST_F(RequestProcessorTest, NthRequestOfEachSessionFailsWithItsFault) {
  const std::string path = company("faulty.qbw");
  // Two faults by request number: one leaves the description empty and gets the standard text for
  // its code, the other brings its own.
  Fault plain, worded;
  plain.request_number = 2;
  plain.hresult = static_cast<int32_t>(0x80040401);  // the processor's own text
  worded.request_number = 4;
  worded.hresult = static_cast<int32_t>(0x8004041C);
  worded.description = "The disk holding the company file went away.";
  // The temporary closes the file at the end of the statement, before a session asks for it in
  // single-user mode.
  CompanyFile(path).set_faults({plain, worded});

  Processor rp;
  ASSERT_EQ(S_OK, rp.open());
  for (int session = 1; session <= 2; ++session) {  // counting starts again with each session
    SCOPED_TRACE("session " + std::to_string(session));
    ASSERT_EQ(S_OK, rp.begin(path, qbFileOpenSingleUser));
    // Entry n belongs to request n + 1. A request that fails is counted as well: the second one
    // fails, and the next fault still strikes on the fourth call.
    struct {
      HRESULT hr;
      const char* description;
    } const expected[] = {
        {S_OK, ""}, {static_cast<HRESULT>(0x80040401), "Could not access QuickBooks."},
        {S_OK, ""}, {static_cast<HRESULT>(0x8004041C), "The disk holding the company file went away."},
        {S_OK, ""},
    };
    for (int n = 0; n < 5; ++n) {
      SCOPED_TRACE("request " + std::to_string(n + 1));
      std::string reply;
      EXPECT_EQ(expected[n].hr, rp.send(kHostQuery, &reply));
      EXPECT_EQ(expected[n].description, com::take_error_description());
      if (SUCCEEDED(expected[n].hr))
        EXPECT_NE(std::string::npos, reply.find("<HostRet>"));
      else
        EXPECT_EQ("", reply);
    }
    ASSERT_EQ(S_OK, rp.end());
  }
}

// Faults are set from outside (qbcompany fault) while a program's session is
// open; each takes effect from the next request on, and so does clearing them.
TEST_F(RequestProcessorTest, FaultsSetDuringASessionTakeEffectAtTheNextRequest) {
  // The session is single-user throughout, yet the faults can be changed through a second
  // CompanyFile: its lock keeps out other sessions, not this write.
  const std::string path = company("live.qbw");
  Processor rp;
  ASSERT_EQ(S_OK, rp.open());
  ASSERT_EQ(S_OK, rp.begin(path, qbFileOpenSingleUser));
  std::string reply;
  ASSERT_EQ(S_OK, rp.send(kHostQuery, &reply));  // request 1

  // Request 1 has already been made when this is set. The count runs from the start of the session
  // and not from the setting of the fault, so the second call from here is the one that fails.
  Fault third;
  third.request_number = 3;
  third.hresult = static_cast<int32_t>(0x80040401);
  CompanyFile(path).set_faults({third});
  EXPECT_EQ(S_OK, rp.send(kHostQuery, &reply));                              // request 2
  EXPECT_EQ(static_cast<HRESULT>(0x80040401), rp.send(kHostQuery, &reply));  // request 3
  EXPECT_EQ("Could not access QuickBooks.", com::take_error_description());

  // A fault by name works at another level: the call itself returns S_OK, and the failure appears
  // as a status code inside the reply.
  Fault busy;
  busy.request_name = "HostQueryRq";
  busy.status_code = 3170;
  busy.status_message = "busy";
  CompanyFile(path).set_faults({busy});
  ASSERT_EQ(S_OK, rp.send(kHostQuery, &reply));
  EXPECT_NE(std::string::npos, reply.find("statusCode=\"3170\"")) << reply;

  // An empty list clears the faults; the same query gets its normal answer again in the running
  // session.
  CompanyFile(path).set_faults({});
  ASSERT_EQ(S_OK, rp.send(kHostQuery, &reply));
  EXPECT_NE(std::string::npos, reply.find("<HostRet>")) << reply;
  ASSERT_EQ(S_OK, rp.end());
}

TEST_F(RequestProcessorTest, MalformedDocumentFailsTheCallWithoutReply) {
  const std::string path = company("parse.qbw");
  Processor rp;
  ASSERT_EQ(S_OK, rp.open());
  ASSERT_EQ(S_OK, rp.begin(path, qbFileOpenDoNotCare));
  std::string reply = "untouched";
  // The text breaks off inside a tag, so there is no request to which a status could be attached;
  // the error is the result of the call and the reply stays empty.
  EXPECT_EQ(static_cast<HRESULT>(0x80040400), rp.send("<QBXML><QBXMLMsgsRq", &reply));
  EXPECT_EQ("QuickBooks found an error when parsing the provided XML text stream.", com::take_error_description());
  EXPECT_EQ("", reply);
  EXPECT_EQ(S_OK, rp.send(kHostQuery, &reply));  // the session goes on
}
