/*
 * Pins down the order and lifetime rules between Signal and Connection. connect() returns a
 * Connection that owns the subscription, so resetting it removes the listener, even in the middle
 * of an emit. Signal and Connection may be destroyed in either order.
 */
#include "core/signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lumivo {
namespace {

TEST(Signal, EveryListenerHearsEachEmitInTheOrderTheyConnected) {
    Signal<int> signal;
    std::vector<std::string> heard;
    // The Connection must be kept: dropping it would disconnect the listener at once.
    const Connection first = signal.connect([&](int v) { heard.push_back("a" + std::to_string(v)); });
    const Connection second =
        signal.connect([&](int v) { heard.push_back("b" + std::to_string(v)); });
    signal.emit(1);
    signal.emit(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1", "a2", "b2"}));
}

TEST(Signal, AListenerGoesWithItsConnection) {
    Signal<> signal;
    int heard = 0;
    std::optional<Connection> connection = signal.connect([&] { ++heard; });
    signal.emit();
    connection.reset();
    signal.emit();
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(signal.hasListeners());
}

TEST(Signal, ListenersMayLeaveOrJoinWhileItEmits) {
    Signal<> signal;
    std::vector<std::string> heard;
    Connection second;
    Connection joined;
    bool hasJoined = false;
    const Connection first = signal.connect([&] {
        heard.push_back("first");
        second.reset();  // leaves before its turn in this emit
        // exchange() returns the old value, so the listener joins during the first emit only.
        if (!std::exchange(hasJoined, true)) {
            joined = signal.connect([&] { heard.push_back("joined"); });
        }
    });
    second = signal.connect([&] { heard.push_back("second"); });
    signal.emit();
    signal.emit();
    // A listener that joins during an emit waits for the next one: the first emit yields "first",
    // the second "first" and "joined".
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "first", "joined"}));
}

TEST(Signal, AListenerMayDestroyTheSignalItHears) {
    auto signal = std::make_unique<Signal<>>();
    int heard = 0;
    const Connection destroyer = signal->connect([&] {
        ++heard;
        // Destroys the signal while its emit() is still running.
        signal.reset();
    });
    const Connection after = signal->connect([&] { ++heard; });
    signal->emit();
    EXPECT_EQ(heard, 2);  // the listeners of that emit are still called
}

TEST(Signal, AConnectionMayOutliveItsSignal) {
    Connection connection;
    {
        Signal<> signal;
        connection = signal.connect([] {});
    }
    connection.reset();  // must not touch the gone signal
    SUCCEED();
}

}  // namespace
}  // namespace lumivo
