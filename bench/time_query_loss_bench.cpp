// How many presses of the time server button fail on a lossy path: the
// query run again and again against one server (a test server on loopback
// that loses a share of the requests and answers, tests/e2e/sntp_server.py
// --drop), several queries at once to keep the run short. Prints the share
// of queries without an answer, how many answers the answered ones were
// chosen from, and how long the queries took.
//
//   time_query_loss_bench SERVER [QUERIES [AT_ONCE]]
//
// scripts/query-loss starts the server and runs this under Wine.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "timesync/TimeQuery.h"
#include "timesync/TimeSync.h"

using vesper::win::TimeQuery;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: time_query_loss_bench SERVER [QUERIES [AT_ONCE]]\n");
        return 2;
    }
    const auto servers = vesper::timesync::ParseServerList(argv[1]);
    const int total = argc > 2 ? std::atoi(argv[2]) : 200;
    const int atOnce = std::clamp(argc > 3 ? std::atoi(argv[3]) : 8, 1, 32);
    if (servers.empty() || total < 1) return 2;
    const HWND window =
        ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    constexpr UINT kFirstMessage = WM_APP + 1;

    std::vector<std::unique_ptr<TimeQuery>> queries;
    std::vector<ULONGLONG> startedAt(static_cast<std::size_t>(atOnce), 0);
    for (int i = 0; i < atOnce; ++i) queries.push_back(std::make_unique<TimeQuery>());
    int started = 0, done = 0, failed = 0;
    int byAnswers[TimeQuery::kMaxRequests + 1] = {};
    std::vector<ULONGLONG> took;
    const auto start = [&](int i) {
        if (started == total) return;
        if (queries[i]->Start(window, kFirstMessage + i, servers) != TimeQuery::StartResult::Started) {
            std::fprintf(stderr, "the query did not start\n");
            std::exit(1);
        }
        startedAt[i] = ::GetTickCount64();
        ++started;
    };
    for (int i = 0; i < atOnce; ++i) start(i);
    MSG msg;
    while (done<total&& ::GetMessageW(&msg, nullptr, 0, 0)> 0) {
        if (msg.hwnd != window || msg.message < kFirstMessage || msg.message >= kFirstMessage + atOnce) {
            ::DispatchMessageW(&msg);
            continue;
        }
        const int i = static_cast<int>(msg.message - kFirstMessage);
        const auto outcome = queries[i]->TakeOutcome(msg.lParam);
        took.push_back(::GetTickCount64() - startedAt[i]);
        ++done;
        if (!outcome || !outcome->answered)
            ++failed;
        else
            ++byAnswers[std::clamp(outcome->answers, 0, TimeQuery::kMaxRequests)];
        start(i);
    }
    std::sort(took.begin(), took.end());
    const auto at = [&](double q) { return took[static_cast<std::size_t>(q * (took.size() - 1))]; };
    std::printf("queries %d  failed %d (%.1f %%)\n", done, failed, 100.0 * failed / done);
    std::printf("answered, chosen from 1/2/3/4 answers:");
    for (int n = 1; n <= TimeQuery::kMaxRequests; ++n) std::printf(" %d", byAnswers[n]);
    std::printf("\nquery took ms: median %llu  p90 %llu  max %llu\n", at(0.5), at(0.9), at(1.0));
    ::DestroyWindow(window);
    return 0;
}
