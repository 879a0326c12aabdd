// The link to a portal host window that embeds the game.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

namespace tw::platform {

// Message codes of the host range, both ways.
constexpr uint32_t kHostMessage = 0;    // texts and states to the host, control codes from it
constexpr uint32_t kHostForward = 2;    // passed on to the host unchanged
constexpr uint32_t kHostIgnored = 100;  // answered and dropped
constexpr uint32_t kHostQuit = 0x7fff;  // asks a test hook to quit

class HostChannel {
public:
    virtual ~HostChannel() = default;
    // The host window still exists.
    virtual bool IsAlive() const = 0;
    // Posts one host message (code, two 32-bit words) to the host window.
    virtual bool Post(uint32_t code, uint32_t first, uint32_t second) = 0;
    // The host window's client size; false when unknown.
    virtual bool GetClientSize(int& width, int& height) const = 0;
    // Minimises the host's top-level window, the one the game sits in; false when it cannot.
    virtual bool MinimiseTopLevel() { return false; }
};

// Opens the channel to the host window with the given handle; null when the handle is 0.
// Without a registered factory the channel cannot reach any host on this platform: it treats
// a non-zero handle as alive and refuses to post.
std::unique_ptr<HostChannel> OpenHostChannel(uint64_t handle);

// Tests and hosting programs register their own channel maker; an empty function restores the default.
using HostChannelFactory = std::function<std::unique_ptr<HostChannel>(uint64_t handle)>;
void SetHostChannelFactory(HostChannelFactory factory);

}  // namespace tw::platform
