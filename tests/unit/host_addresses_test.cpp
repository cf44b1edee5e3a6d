/*
 * Tests build_host_list over a fake sockets layer. Each case sets the fake's startup result,
 * reported version, host-name result, lookup failure and addresses. It then checks the result, the
 * exact bytes written into a buffer prefilled with kPattern, that no byte after them changed, and
 * the order of calls the fake records. The list is a run of zero-terminated texts followed by one
 * more zero. Each case runs again with a null buffer and must give the same result and the same
 * calls. Two more tests check the version asked for, the name looked up, and that repeated calls
 * each start up and clean up once.
 */
#include "host_addresses.h"

#include "case_name.h"
#include "checked_caller.h"
#include "fake_sockets_api.h"
#include "result_names.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace kzq {
namespace {

// The bytes of a literal, embedded zero bytes included; "\0" ends a text and a final "\0" the
// list. Each text is its own literal so that a zero byte never merges with the digit after it.
template <std::size_t N> std::string bytes(const char (&text)[N]) { return std::string(text, N - 1); }

using kzq_test::kPattern;

// A nonzero startupResult fails the startup. reportedVersion is a sockets version word, low byte
// major and high byte minor, so 0x0201 is 1.2 and only 0x0101 is accepted. A hostNameResult of -1
// fails the host-name call. An empty written means nothing may be written.
struct HostListCase {
    const char *name;
    int startupResult;
    std::uint16_t reportedVersion;
    int hostNameResult;
    bool lookupFails;
    std::vector<FakeAddress> addresses;
    kzq_result_t result;
    std::string written; // every byte the call writes, from the buffer's start
    const char *trace;
};

// Copies the case's settings into a fake, so the same case can be set up twice, once for each
// buffer.
void set_up(FakeSocketsApi &sockets, const HostListCase &c) {
    sockets.startupResult = c.startupResult;
    sockets.reportedVersion = c.reportedVersion;
    sockets.hostNameResult = c.hostNameResult;
    sockets.lookupFails = c.lookupFails;
    sockets.addresses = c.addresses;
}

class HostList : public testing::TestWithParam<HostListCase> {};

// A null buffer is no reason to stop early: the call runs the same steps to the same result and
// writes nothing.
TEST_P(HostList, WritesExactlyTheListOrNothingAndCleansUpOncePastStartUp) {
    const HostListCase &c = GetParam();
    FakeSocketsApi sockets;
    set_up(sockets, c);
    // 96 bytes of kPattern: the bytes after the list must still hold the pattern after the call.
    std::array<char, 96> buffer;
    buffer.fill(kPattern);

    kzq_result_t result = build_host_list(sockets, buffer.data());

    EXPECT_EQ(result, c.result) << result_name(result);
    EXPECT_EQ(std::string(buffer.data(), c.written.size()), c.written);
    // The test expects an empty string here, which stands for the range after the list still
    // holding the pattern.
    EXPECT_EQ(kzq_test::pattern_difference("the bytes after the list",
                                           buffer.data() + c.written.size(),
                                           buffer.size() - c.written.size(), nullptr, 0),
              "");
    EXPECT_EQ(sockets.trace(), c.trace);

    // A fresh fake for the null-buffer run, so its calls are recorded from an empty start.
    FakeSocketsApi withoutBuffer;
    set_up(withoutBuffer, c);
    result = build_host_list(withoutBuffer, nullptr);
    EXPECT_EQ(result, c.result) << "with a null buffer: " << result_name(result);
    EXPECT_EQ(withoutBuffer.trace(), c.trace) << "with a null buffer";
}

// The expected calls after a successful lookup: one address_to_text per address, even for an
// address that yields no text, then one cleanup.
const char kConvertNone[] = "startup host_name lookup cleanup";
const char kConvertOne[] = "startup host_name lookup address_to_text cleanup";
const char kConvertTwo[] = "startup host_name lookup address_to_text address_to_text cleanup";
const char kConvertThree[] =
    "startup host_name lookup address_to_text address_to_text address_to_text cleanup";
// A failed startup's calls are "startup" alone, with no cleanup, while a refused version is still
// cleaned up. An address marked false yields no text and is left out of the list, yet still costs
// its conversion call.
const char kConvertFour[] = "startup host_name lookup address_to_text address_to_text "
                            "address_to_text address_to_text cleanup";

// 10091 is the sockets layer's "network subsystem is unavailable".
INSTANTIATE_TEST_SUITE_P(
    Cases, HostList,
    testing::Values(
        HostListCase{"StartUpFails", 10091, 0x0101, 0, false, {{{192, 0, 2, 1}}},
                     KZQ_ERR_WINSOCK_STARTUP, "", "startup"},
        HostListCase{"RefusesVersion1_0", 0, 0x0001, 0, false, {{{192, 0, 2, 1}}},
                     KZQ_ERR_WINSOCK_VERSION, "", "startup cleanup"},
        HostListCase{"RefusesVersion1_2", 0, 0x0201, 0, false, {{{192, 0, 2, 1}}},
                     KZQ_ERR_WINSOCK_VERSION, "", "startup cleanup"},
        HostListCase{"RefusesVersion2_1", 0, 0x0102, 0, false, {{{192, 0, 2, 1}}},
                     KZQ_ERR_WINSOCK_VERSION, "", "startup cleanup"},
        HostListCase{"RefusesVersion2_2", 0, 0x0202, 0, false, {{{192, 0, 2, 1}}},
                     KZQ_ERR_WINSOCK_VERSION, "", "startup cleanup"},
        HostListCase{"HostNameFails", 0, 0x0101, -1, false, {{{192, 0, 2, 1}}},
                     KZQ_ERR_HOST_NAME, "", "startup host_name cleanup"},
        HostListCase{"LookupFails", 0, 0x0101, 0, true, {}, KZQ_ERR_HOST_LOOKUP, "",
                     kConvertNone},
        HostListCase{"NoAddressesIsAnEmptyList", 0, 0x0101, 0, false, {}, KZQ_SUCCESS, bytes("\0"),
                     kConvertNone},
        HostListCase{"OneAddressThenTheEnd", 0, 0x0101, 0, false, {{{10, 0, 0, 1}}}, KZQ_SUCCESS,
                     bytes("10.0.0.1\0" "\0"), kConvertOne},
        HostListCase{"AddressesFollowEachOther", 0, 0x0101, 0, false,
                     {{{192, 0, 2, 1}}, {{198, 51, 100, 23}}}, KZQ_SUCCESS,
                     bytes("192.0.2.1\0" "198.51.100.23\0" "\0"), kConvertTwo},
        HostListCase{"LongestAddressFits", 0, 0x0101, 0, false, {{{255, 255, 255, 255}}},
                     KZQ_SUCCESS, bytes("255.255.255.255\0" "\0"), kConvertOne},
        HostListCase{"ShortestAddressFits", 0, 0x0101, 0, false, {{{0, 0, 0, 0}}}, KZQ_SUCCESS,
                     bytes("0.0.0.0\0" "\0"), kConvertOne},
        HostListCase{"SameAddressTwiceIsKept", 0, 0x0101, 0, false,
                     {{{192, 0, 2, 1}}, {{192, 0, 2, 1}}}, KZQ_SUCCESS,
                     bytes("192.0.2.1\0" "192.0.2.1\0" "\0"), kConvertTwo},
        HostListCase{"ResolverOrderIsKept", 0, 0x0101, 0, false,
                     {{{198, 51, 100, 23}}, {{10, 0, 0, 1}}, {{192, 0, 2, 1}}, {{127, 0, 1, 1}}},
                     KZQ_SUCCESS,
                     bytes("198.51.100.23\0" "10.0.0.1\0" "192.0.2.1\0" "127.0.1.1\0" "\0"),
                     kConvertFour},
        HostListCase{"FirstWithoutTextIsLeftOut", 0, 0x0101, 0, false,
                     {{{203, 0, 113, 7}, false}, {{192, 0, 2, 1}}, {{198, 51, 100, 23}}},
                     KZQ_SUCCESS, bytes("192.0.2.1\0" "198.51.100.23\0" "\0"), kConvertThree},
        HostListCase{"MiddleWithoutTextIsLeftOut", 0, 0x0101, 0, false,
                     {{{192, 0, 2, 1}}, {{203, 0, 113, 7}, false}, {{198, 51, 100, 23}}},
                     KZQ_SUCCESS, bytes("192.0.2.1\0" "198.51.100.23\0" "\0"), kConvertThree},
        HostListCase{"NoneWithTextIsAnEmptyList", 0, 0x0101, 0, false,
                     {{{203, 0, 113, 7}, false}, {{203, 0, 113, 8}, false}}, KZQ_SUCCESS,
                     bytes("\0"), kConvertTwo}),
    case_name<HostListCase>);

TEST(HostListCalls, AskForVersion1_1AndLookUpTheNameThatTheLayerGave) {
    FakeSocketsApi sockets;
    sockets.hostName = "build-host.example";
    sockets.addresses = {{{192, 0, 2, 1}}};
    char buffer[32];

    ASSERT_EQ(build_host_list(sockets, buffer), KZQ_SUCCESS);
    // 0x0101 asks for version 1.1.
    EXPECT_EQ(sockets.requestedVersion, 0x0101);
    // The host-name call is given a length of 256.
    EXPECT_EQ(sockets.hostNameLength, 256);
    // The lookup uses exactly the name that the host-name call returned.
    EXPECT_EQ(sockets.lookedUpName, "build-host.example");
}

TEST(HostListCalls, EachCallLooksUpAfreshAndBalancesItsStartUp) {
    FakeSocketsApi sockets;
    sockets.addresses = {{{192, 0, 2, 1}}};
    std::array<char, 32> first;
    first.fill(kPattern);
    ASSERT_EQ(build_host_list(sockets, first.data()), KZQ_SUCCESS);

    sockets.addresses = {{{198, 51, 100, 23}}, {{10, 0, 0, 1}}};
    std::array<char, 32> second;
    second.fill(kPattern);
    ASSERT_EQ(build_host_list(sockets, second.data()), KZQ_SUCCESS);

    EXPECT_EQ(std::string(first.data(), 11), bytes("192.0.2.1\0" "\0"));
    EXPECT_EQ(std::string(second.data(), 24), bytes("198.51.100.23\0" "10.0.0.1\0" "\0"));
    // Each call made its own startup and its own cleanup.
    EXPECT_EQ(sockets.count(FakeSocketsApi::Call::Startup), 2u);
    EXPECT_EQ(sockets.count(FakeSocketsApi::Call::Cleanup), 2u);
}

} // namespace
} // namespace kzq
