// Unit tests of the link run the program's real port against a scripted stand-in controller on
// a pseudo-terminal, with the link state, image and records reset before each test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "link/car_data.h"
#include "link/com_port.h"
#include "link/controller_link.h"
#include "link/frames.h"
#include "link/fuel_mode.h"
#include "link/live_data.h"
#include "link/parameter_image.h"
#include "link/pause.h"
#include "support/line_timing.h"
#include "support/scripted_controller.h"

// A word of the program's parameter image.
inline std::int32_t& w(int i) {
    return parameter_image().param_words[i];
}

// The whole request frame of [code, p1, p2, p3].
inline test_support::bytes_t framed(const test_support::bytes_t& head) {
    const request_frame_t frame = make_request(head[0], head[1], head[2], head[3]);
    return test_support::bytes_t(frame.begin(), frame.end());
}

class LinkTest : public ::testing::Test {
  protected:
    static constexpr int port = 8;

    void SetUp() override {
        controller = std::make_unique<test_support::scripted_controller_t>(port);
        ASSERT_TRUE(com_port().open(port));
        com_port().set_timing(test_support::generous_line_timing());
        // Connected as the program connects: the identification as read is the line's barrier.
        controller->answer_always(framed({'I', 0, 0, 0}), identity);
        ASSERT_EQ(identify_controller(), identify_known_family);
        controller->wait_for_frames(1);
        controller->clear_requests();
    }
    void TearDown() override {
        com_port().close();
        com_port().set_timing({});
        controller.reset();
        test_support::forget_port(port);
    }

    // The bytes of the requests that arrived, in order.
    std::vector<test_support::bytes_t> sent_frames(std::size_t count, int timeout_ms = 2000) const {
        std::vector<test_support::bytes_t> frames;
        for (const auto& f : controller->wait_for_frames(count, timeout_ms)) {
            frames.push_back(f.bytes);
        }
        return frames;
    }

    // The requests an action puts on the line, each as [code, p1, p2, p3]. The action has
    // written them all when it returns; the stand-in has logged them once its count stops
    // growing. Where the caller knows how many to expect, they are waited for first, so a
    // stand-in slowed by a busy machine is not mistaken for a quiet line.
    std::vector<test_support::bytes_t> requests_of(const std::function<void()>& action,
                                                   std::size_t expected = 0) {
        const std::size_t before = controller->frames().size();
        action();
        if (expected > 0) controller->wait_for_frames(before + expected, 5000);
        std::size_t count = 0;
        for (int i = 0; i < 50; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const std::size_t now = controller->frames().size();
            if (i > 0 && now == count) break;
            count = now;
        }
        std::vector<test_support::bytes_t> heads;
        const auto frames = controller->frames();
        for (std::size_t i = before; i < frames.size(); ++i) {
            heads.emplace_back(frames[i].bytes.begin(), frames[i].bytes.begin() + 4);
        }
        return heads;
    }

    // Runs an exchange that puts frame_count requests on the line and describes it as the codes
    // of its requests and its pauses in order, as "~10 K ~30 E ~20 D" (~ a pause rounded to the
    // timer period, = a plain one).
    std::string script_of(const std::function<void()>& exchange, std::size_t frame_count) {
        std::vector<std::pair<std::uint8_t, std::string>> pauses;  // after which request
        request_buffer() = {};
        set_pause_listener([&pauses](unsigned ms, bool rounded) {
            pauses.emplace_back(request_buffer()[0], (rounded ? "~" : "=") + std::to_string(ms));
        });
        const std::size_t before = controller->frames().size();
        exchange();
        set_pause_listener(nullptr);
        const auto frames = controller->wait_for_frames(before + frame_count);

        std::string script;
        auto add = [&script](const std::string& token) {
            script += (script.empty() ? "" : " ") + token;
        };
        auto add_pauses_after = [&](std::uint8_t code) {
            for (const auto& [after, token] : pauses) {
                if (after == code) add(token);
            }
        };
        add_pauses_after(0);
        for (std::size_t i = before; i < frames.size(); ++i) {
            add(std::string(1, static_cast<char>(frames[i].bytes[0])));
            add_pauses_after(frames[i].bytes[0]);
        }
        return script;
    }

    // What the stand-in answers every identification with.
    const test_support::bytes_t identity = test_support::reply_frame('I', {0x83, 0x12});
    std::unique_ptr<test_support::scripted_controller_t> controller;
};
