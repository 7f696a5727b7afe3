// Which servers the clock asks for Windows when its settings name none: the
// NtpServer in force (a group policy's over the time service's own, which on
// a managed PC is often unreachable), the domain where Windows synchronises
// with its domain controllers, time.windows.com only when nothing is named.
#include <gtest/gtest.h>

#include "timesync/ServerChoice.h"
#include "timesync/TimeSync.h"

namespace vesper::timesync {
namespace {

TEST(ServerChoiceTest, TheServerWindowsUsesComesFirst) {
    struct Case {
        const char* what;
        WindowsTimeSources sources;
        const char* expected;
    } cases[] = {
        {"nothing anywhere", {}, "time.windows.com"},
        {"the service alone", {{}, {"ntp.example.jp,0x9", "NTP"}, ""}, "ntp.example.jp"},
        {"the policy over the service",
         {{"127.0.0.1:1123,0x8", "NTP"}, {"127.0.0.1:9,0x9", "NTP"}, ""},
         "127.0.0.1:1123"},
        {"the policy's list, each flag dropped, the fallback (0xa) last",
         {{"a.example,0x1 b.example,0xa  [::1]:123", "NTP"}, {"c.example", "NTP"}, ""},
         "a.example [::1]:123 b.example"},
        {"a policy that sets only Type leaves the service's server",
         {{"", "NTP"}, {"svc.example,0x9", "NT5DS"}, ""},
         "svc.example"},
        {"a policy that sets only NtpServer leaves the service's Type",
         {{"pol.example,0x9", ""}, {"svc.example", "NTP"}, ""},
         "pol.example"},
        {"a policy NtpServer of flags only names nothing",
         {{",0x9", "NTP"}, {"svc.example", "NTP"}, ""},
         "svc.example"},
        {"blanks only name nothing", {{"  ", "NTP"}, {"\t", "NTP"}, ""}, "time.windows.com"},
        {"NT5DS: the domain's controllers first, then the named server",
         {{"time.windows.com,0x9", "NT5DS"}, {}, "corp.example"},
         "corp.example time.windows.com"},
        {"NT5DS from the service's Type",
         {{}, {"svc.example,0x9", "NT5DS"}, "corp.example"},
         "corp.example svc.example"},
        {"NT5DS in a workgroup: no domain, the named server",
         {{"pol.example", "NT5DS"}, {}, ""},
         "pol.example"},
        {"AllSync: the named server, then the domain",
         {{"pol.example", "AllSync"}, {}, "corp.example"},
         "pol.example corp.example"},
        {"AllSync with nothing named: the domain alone",
         {{"", "allsync"}, {}, "corp.example"},
         "corp.example"},
        {"NoSync: the named server still, when the user asks",
         {{"pol.example", "NoSync"}, {}, "corp.example"},
         "pol.example"},
        {"NTP ignores the domain", {{"pol.example", "NTP"}, {}, "corp.example"}, "pol.example"},
        {"the policy's Type over the service's",
         {{"pol.example", "NTP"}, {"svc.example", "NT5DS"}, "corp.example"},
         "pol.example"},
        {"a Type Windows does not know counts as NTP",
         {{"pol.example", "Manual"}, {}, "corp.example"},
         "pol.example"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowsServerList(c.sources), c.expected) << c.what;
        // Whatever comes is a list the query can ask.
        EXPECT_FALSE(ParseServerList(WindowsServerList(c.sources)).empty()) << c.what;
    }
}

TEST(ServerChoiceTest, TimeServiceFlagsDroppedAndFallbacksLast) {
    struct Case {
        const char* value;
        const char* expected;
    } cases[] = {
        {"time.windows.com,0x9", "time.windows.com"},
        {"a.example,0x1 b.example,0x8  c.example", "a.example b.example c.example"},
        {",0x9", ""},
        {"", ""},
        // 0x2, alone or with others: after every other, each group in order.
        {"a.example,0x2 b.example,0x9", "b.example a.example"},
        {"a.example,0xa b.example c.example,0x3 d.example,0x1", "b.example d.example a.example c.example"},
        {"a.example,0XA b.example", "b.example a.example"},
        {"a.example,0x0A b.example", "b.example a.example"},
        {"a.example,0x2 b.example,0x2", "a.example b.example"},
        // Hexadecimal without its "0x" too; 0x2 not set in 0x4 or 0x9.
        {"a.example,a b.example,2 c.example,0x4 d.example", "c.example d.example a.example b.example"},
        // Flags that are no number: the server stays in its place.
        {"a.example,0xZ b.example,junk c.example,0x", "a.example b.example c.example"},
        {"a.example, b.example,0x123456789 c.example", "a.example b.example c.example"},
        {"\ta.example,0x2\r\n b.example\n", "b.example a.example"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServersFromTimeService(c.value), c.expected) << '"' << c.value << '"';
}

TEST(ServerChoiceTest, FallbacksComeAfterTheDomainToo) {
    struct Case {
        const char* what;
        WindowsTimeSources sources;
        const char* expected;
    } cases[] = {
        {"NTP", {{"fb.example,0xa main.example,0x9", "NTP"}, {}, ""}, "main.example fb.example"},
        {"NT5DS: the domain, the named server, the fallback",
         {{"fb.example,0xa main.example,0x9", "NT5DS"}, {}, "corp.example"},
         "corp.example main.example fb.example"},
        {"AllSync: the named server, the domain, the fallback",
         {{"fb.example,0xa main.example,0x9", "AllSync"}, {}, "corp.example"},
         "main.example corp.example fb.example"},
        {"fallbacks only: they are the policy's servers",
         {{"fb.example,0xa", "NTP"}, {"svc.example", "NTP"}, ""},
         "fb.example"},
        {"NT5DS with fallbacks only: after the domain",
         {{}, {"fb.example,0xa", "NT5DS"}, "corp.example"},
         "corp.example fb.example"},
    };
    for (const Case& c : cases) EXPECT_EQ(WindowsServerList(c.sources), c.expected) << c.what;
}

TEST(ServerChoiceTest, TypeIsReadAsTheTimeServiceReadsIt) {
    struct Case {
        const char* text;
        SyncType type;
    } cases[] = {
        {"NTP", SyncType::Ntp},
        {"ntp", SyncType::Ntp},
        {"NT5DS", SyncType::DomainHierarchy},
        {"Nt5DS", SyncType::DomainHierarchy},
        {" NT5DS ", SyncType::DomainHierarchy},
        {"AllSync", SyncType::All},
        {"NoSync", SyncType::None},
        {"", SyncType::Ntp},
        {"NT5", SyncType::Ntp},
        {"NT5DSX", SyncType::Ntp},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseSyncType(c.text), c.type) << '"' << c.text << '"';
}

}  // namespace
}  // namespace vesper::timesync
