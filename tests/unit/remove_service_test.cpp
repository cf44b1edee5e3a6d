/*
 * Checks remove_service against a fake service manager that logs each call as text together with
 * its result, and also captures what is written to standard error. Each row of the table gives the
 * arguments, the fake's answers, the exact calls in order, the message and the returned status.
 * Every row runs twice, once with standard error open and once closed. Two more tests use the
 * fake's clock to check the pause after a stop.
 */
#include "remove_service.h"

#include "case_name.h"
#include "fake_scm_api.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace svcremove {
namespace {

// Expected call texts must match the fake's log character for character, including the access
// values and the handle names. A different access request or argument order therefore fails every
// path that uses these strings.
const std::string kOpenManager = "OpenSCManagerA(null, null, 0xF003F) -> manager";
const std::string kManagerRefused = "OpenSCManagerA(null, null, 0xF003F) -> null";
const std::string kOpenSpooler = "OpenServiceA(manager, \"Spooler\", 0xF01FF) -> service";
const std::string kSpoolerUnknown = "OpenServiceA(manager, \"Spooler\", 0xF01FF) -> null";
const std::string kStopAccepted = "ControlService(service, 1) -> 1";
const std::string kStopRefused = "ControlService(service, 1) -> 0";
const std::string kPause = "Sleep(1000)";
const std::string kDeleted = "DeleteService(service) -> 1";
const std::string kDeleteRefused = "DeleteService(service) -> 0";
const std::string kCloseService = "CloseServiceHandle(service) -> 1";
const std::string kCloseManager = "CloseServiceHandle(manager) -> 1";

// Messages are compared byte for byte with what reaches standard error, including their trailing
// "\r\n".
const std::string kInvalidCommandLine = "Invalid command line.\r\n";
const std::string kNoManager = "Couldn't connect to the Service Control Manager.\r\n";
const std::string kNoService =
    "Couldn't connect to Service in the Service Control Manager's list.\r\n";
const std::string kNotDeleted = "Couldn't delete Service.\r\n";

// One removal path. With an empty calls list, the arguments are rejected before any service
// manager call is made.
struct RemovalCase {
    const char *name;
    std::vector<const char *> arguments; // as the run-time split them, the program's name first
    // A default-constructed behaviour lets every call succeed, as the row
    // RunningServiceStopsThenGoes shows with {}.
    FakeScmBehaviour behaviour;
    std::vector<std::string> calls;
    std::string message;
    // The values in use are -1 for a failure, 1 for a removal, and 0 for a removal whose manager
    // handle fails to close.
    int status;
};

// Starts from the all-succeeding default, so a row only sets the answers it changes. A captureless
// lambda converts to this function pointer.
FakeScmBehaviour answers(void (*change)(FakeScmBehaviour &)) {
    FakeScmBehaviour behaviour;
    change(behaviour);
    return behaviour;
}

// The same fake is passed for both of remove_service's last two parameters, so one log holds every
// call, the pause included.
int run(const RemovalCase &c, FakeScm &fake) {
    return remove_service(static_cast<int>(c.arguments.size()), c.arguments.data(), fake, fake);
}

// Some rows differ only in where they diverge. A refused stop drops the pause but deletion still
// follows. Closing the service handle can fail without effect, while a failed manager close turns
// 1 into 0 but leaves -1 as it is.
const RemovalCase kRemovalCases[] = {
    {"NoArgument", {"svcremove"}, {}, {}, kInvalidCommandLine, -1},
    {"TwoArguments", {"svcremove", "Print", "Spooler"}, {}, {}, kInvalidCommandLine, -1},
    {"ManagerRefused",
     {"svcremove", "Spooler"},
     answers([](FakeScmBehaviour &b) { b.managerOpens = false; }),
     {kManagerRefused},
     kNoManager,
     -1},
    {"ServiceUnknown",
     {"svcremove", "Spooler"},
     answers([](FakeScmBehaviour &b) { b.serviceOpens = false; }),
     {kOpenManager, kSpoolerUnknown, kCloseManager},
     kNoService,
     -1},
    {"RunningServiceStopsThenGoes",
     {"svcremove", "Spooler"},
     {},
     {kOpenManager, kOpenSpooler, kStopAccepted, kPause, kDeleted, kCloseService, kCloseManager},
     "",
     1},
    {"StopRefusedServiceStillGoes",
     {"svcremove", "Spooler"},
     answers([](FakeScmBehaviour &b) { b.stopAccepted = false; }),
     {kOpenManager, kOpenSpooler, kStopRefused, kDeleted, kCloseService, kCloseManager},
     "",
     1},
    {"DeletionRefusedAfterStop",
     {"svcremove", "Spooler"},
     answers([](FakeScmBehaviour &b) { b.deleteAccepted = false; }),
     {kOpenManager, kOpenSpooler, kStopAccepted, kPause, kDeleteRefused, kCloseService,
      kCloseManager},
     kNotDeleted,
     -1},
    {"DeletionRefusedWithoutStop",
     {"svcremove", "Spooler"},
     answers([](FakeScmBehaviour &b) {
         b.stopAccepted = false;
         b.deleteAccepted = false;
     }),
     {kOpenManager, kOpenSpooler, kStopRefused, kDeleteRefused, kCloseService, kCloseManager},
     kNotDeleted,
     -1},
    {"ManagerCloseFailingAfterRemovalGivesZero",
     {"svcremove", "Spooler"},
     answers([](FakeScmBehaviour &b) { b.managerCloses = false; }),
     {kOpenManager, kOpenSpooler, kStopAccepted, kPause, kDeleted, kCloseService,
      "CloseServiceHandle(manager) -> 0"},
     "",
     0},
    {"ServiceCloseFailingAfterRemovalIsIgnored",
     {"svcremove", "Spooler"},
     answers([](FakeScmBehaviour &b) { b.serviceCloses = false; }),
     {kOpenManager, kOpenSpooler, kStopAccepted, kPause, kDeleted,
      "CloseServiceHandle(service) -> 0", kCloseManager},
     "",
     1},
    {"CloseFailingAfterUnknownServiceKeepsTheFailure",
     {"svcremove", "Spooler"},
     answers([](FakeScmBehaviour &b) {
         b.serviceOpens = false;
         b.managerCloses = false;
     }),
     {kOpenManager, kSpoolerUnknown, "CloseServiceHandle(manager) -> 0"},
     kNoService,
     -1},
    {"NameIsPassedUntrimmedAndUnfolded",
     {"svcremove", " My Service "},
     {},
     {kOpenManager, "OpenServiceA(manager, \" My Service \", 0xF01FF) -> service", kStopAccepted,
      kPause, kDeleted, kCloseService, kCloseManager},
     "",
     1},
    {"EmptyNameGoesToTheServiceOpen",
     {"svcremove", ""},
     answers([](FakeScmBehaviour &b) { b.serviceOpens = false; }),
     {kOpenManager, "OpenServiceA(manager, \"\", 0xF01FF) -> null", kCloseManager},
     kNoService,
     -1},
    {"OptionLikeNameIsAServiceName",
     {"svcremove", "/?"},
     answers([](FakeScmBehaviour &b) { b.serviceOpens = false; }),
     {kOpenManager, "OpenServiceA(manager, \"/?\", 0xF01FF) -> null", kCloseManager},
     kNoService,
     -1},
};

class RemovalPaths : public testing::TestWithParam<RemovalCase> {};

// With standard error closed, a path makes the same calls and ends with the same status; only
// its message is lost.
TEST_P(RemovalPaths, MakeExactlyTheirCallsMessageAndStatus) {
    const RemovalCase &c = GetParam();
    // Standard error being closed must change nothing but the message, so each path's calls and
    // status are checked both ways.
    for (bool standardErrorOpen : {true, false}) {
        SCOPED_TRACE(standardErrorOpen ? "standard error open" : "standard error closed");
        FakeScmBehaviour behaviour = c.behaviour;
        behaviour.standardErrorOpen = standardErrorOpen;
        FakeScm fake(behaviour);
        EXPECT_EQ(run(c, fake), c.status);
        EXPECT_EQ(fake.call_texts(), c.calls);
        // When standard error is closed, nothing at all may be captured.
        EXPECT_EQ(fake.standard_error_bytes(), standardErrorOpen ? c.message : "");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RemovalPaths, testing::ValuesIn(kRemovalCases),
                         case_name<RemovalCase>);

const char *const kSpooler[] = {"svcremove", "Spooler"};

TEST(StopPause, FollowsAnAcceptedStopOnceForOneSecondBeforeTheDeletion) {
    FakeScm fake;
    ASSERT_EQ(remove_service(2, kSpooler, fake, fake), 1);
    std::uint32_t stoppedAt = 0;
    std::uint32_t deletedAt = 0;
    for (const FakeCall &call : fake.calls()) {
        if (call.text == kStopAccepted) {
            stoppedAt = call.atMilliseconds;
        }
        if (call.text == kDeleted) {
            deletedAt = call.atMilliseconds;
        }
    }
    // In a passing run, a stop at 0 ms and the deletion at 1000 ms give 1000. A clock total of
    // 1000 then shows there was only one pause.
    EXPECT_EQ(deletedAt - stoppedAt, 1000u);
    EXPECT_EQ(fake.clock_milliseconds(), 1000u);
}

TEST(StopPause, IsLeftOutWhenTheStopIsRefused) {
    FakeScmBehaviour behaviour;
    behaviour.stopAccepted = false;
    FakeScm fake(behaviour);
    ASSERT_EQ(remove_service(2, kSpooler, fake, fake), 1);
    EXPECT_EQ(fake.clock_milliseconds(), 0u);
    // Index 3 is the fourth call: right after the manager open, the service open and the refused
    // stop comes the deletion, with no pause between them.
    EXPECT_EQ(fake.call_texts().at(3), kDeleted);
}

} // namespace
} // namespace svcremove
