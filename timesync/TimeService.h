// The clock's time service: one for the program, not for a form. It owns the
// time server client, the model of the PC clock's drift and the schedule of
// automatic queries, and runs one timer, set to the schedule's next query:
// it wakes for a query and for nothing else. Each answer gives the clock
// its corrections (the whole seconds the dialog's fields show) and the line
// the face follows beyond them; the dialog shows the service's status and
// asks it for a query. With the box unticked nothing is sent by itself.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "timesync/Connectivity.h"
#include "timesync/DriftModel.h"
#include "timesync/QuerySchedule.h"
#include "timesync/TimeSyncWin.h"
#include "watch/NetworkWatch.h"
#include "win32/WindowBinding.h"

namespace vesper::win {

class TimeService : private MessageTarget {
public:
    // What an answer gives the clock: the fields' whole seconds, and what the
    // face adds beyond them at PC time t: offset + rate * (t - reference)
    // (100 ns ticks, the rate in seconds per second).
    struct Correction {
        timesync::Corrections fields;
        timesync::Ticks reference = 0;
        timesync::Ticks offset = 0;
        double rate = 0;
    };

    TimeService() = default;
    ~TimeService();
    TimeService(const TimeService&) = delete;
    TimeService& operator=(const TimeService&) = delete;

    // Called on the GUI thread after each answer that moves the clock.
    std::function<void(const Correction&)> OnCorrection;
    // The status changed (a query went out, an answer or a failure came).
    std::function<void()> OnStatusChanged;

    // The servers to ask: the settings' list (empty: the system's).
    void SetServers(std::string servers) { servers_ = std::move(servers); }
    // The box: ticked, the service asks by itself (a query due now, or
    // once the clock has started) and listens for the network to come back;
    // unticked, it never sends anything by itself and lets the network
    // notices go.
    void SetAutomatic(bool ticked);
    bool Automatic() const noexcept { return automatic_; }
    // The clock's first frame is up: a ticked box asks now.
    void Started();
    // A press: one query, now (nothing while one is out).
    void Ask();
    // A resume from sleep or a change of the PC's time: the line learnt no
    // longer holds (its rate is kept for the next answer); a ticked box
    // asks at once.
    void StartAfresh();
    // The corrections were changed by hand: the face no longer follows the
    // model, so it starts again from the next answer.
    void HandChanged();

    // The status line as of now (UTF-8): a query out, the last failure
    // worth telling, or the standing answer with its offset and ± as of
    // now; empty before anything happened.
    std::string StatusNow() const;
    bool Busy() const noexcept { return client_.Busy(); }
    // When the next automatic query is due, in GetTickCount64 milliseconds.
    std::optional<std::int64_t> DueAt() const { return schedule_.DueAt(); }
    const timesync::DriftModel& Model() const noexcept { return model_; }
    // Whether it listens for the network (tests).
    const NetworkWatch& Network() const noexcept { return network_; }

    // At exit: the worker stops, the notices are cancelled, the timer goes.
    void Shutdown();

    // Tests: the clocks the service reads (monotonic ms, PC time in ticks).
    struct Clocks {
        std::int64_t (*monotonicMs)() = nullptr;
        timesync::Ticks (*pcTime)() = nullptr;
    };
    static Clocks* FakeClocks;

private:
    LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) override;
    HWND Window();
    // The box ticked on a started clock: listen for the network, ask now.
    void BeginAsking();
    void Arm();
    void AskNow(bool automatic);
    void Answered(LPARAM lp);
    void NetworkChanged(WPARAM notice);
    std::int64_t NowMs() const;
    timesync::Ticks PcNow() const;

    std::string servers_;
    bool automatic_ = false;
    bool started_ = false;
    bool askedAutomatically_ = false;  // the query out is the schedule's
    bool lastFailed_ = false;          // the last query had no answer
    timesync::Reach reach_ = timesync::Reach::Unknown;
    TimeSyncClient client_;
    timesync::DriftModel model_;
    timesync::QuerySchedule schedule_;
    std::string answerServer_;  // who gave the standing answer
    std::string shownText_;     // a failure or a note that stands instead of the answer
    bool timerSet_ = false;
    NetworkWatch network_;
    BoundWindow window_;  // last: destroyed first
};

}  // namespace vesper::win
