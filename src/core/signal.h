#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace lumivo {

// Keeps one listener of a Signal connected for as long as it lives. A listener whose owner goes
// away is disconnected with it, so no signal ever calls into a destroyed object.
class Connection {
public:
    Connection() = default;
    explicit Connection(std::function<void()> disconnect) : _disconnect(std::move(disconnect)) {}
    Connection(Connection&& other) noexcept : _disconnect(std::exchange(other._disconnect, {})) {}
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            reset();
            _disconnect = std::exchange(other._disconnect, {});
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { reset(); }

    void reset() {
        if (_disconnect) std::exchange(_disconnect, {})();
    }

private:
    std::function<void()> _disconnect;
};

// An event with any number of listeners, called in the order they connected. A listener may
// connect or disconnect listeners (itself included) while the signal is being emitted: one that
// leaves is not called again, one that joins hears from the next emit on. The signal may go
// before the connections it handed out.
template <class... Args>
class Signal {
public:
    using Listener = std::function<void(Args...)>;

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    [[nodiscard]] Connection connect(Listener listener) {
        const std::uint64_t id = ++_state->lastId;
        _state->slots.push_back({id, std::make_shared<Listener>(std::move(listener))});
        return Connection([weak = std::weak_ptr<State>(_state), id] {
            if (const auto state = weak.lock()) state->remove(id);
        });
    }

    void emit(Args... args) const {
        // Copies: a listener may change the list while it is walked, or destroy the signal.
        const std::shared_ptr<State> state = _state;
        const std::vector<Slot> slots = state->slots;
        for (const Slot& slot : slots) {
            if (state->contains(slot.id)) (*slot.listener)(args...);
        }
    }

    bool hasListeners() const { return !_state->slots.empty(); }

private:
    struct Slot {
        std::uint64_t id;
        std::shared_ptr<Listener> listener;
    };
    struct State {
        std::vector<Slot> slots;
        std::uint64_t lastId = 0;

        void remove(std::uint64_t id) {
            std::erase_if(slots, [id](const Slot& slot) { return slot.id == id; });
        }
        bool contains(std::uint64_t id) const {
            for (const Slot& slot : slots) {
                if (slot.id == id) return true;
            }
            return false;
        }
    };

    std::shared_ptr<State> _state = std::make_shared<State>();
};

}  // namespace lumivo
