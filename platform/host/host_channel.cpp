// Opening the link to a portal host window, through the factory a test or hosting program registers.
#include "platform/host/host_channel.h"

#include "platform/log/log_sink.h"

#include <mutex>

namespace tw::platform {

namespace {

std::mutex gFactoryMutex;
HostChannelFactory gFactory;

// No window system here lets one program embed another's window: posts go nowhere.
class UnreachableHost : public HostChannel {
public:
    bool IsAlive() const override { return true; }
    bool Post(uint32_t, uint32_t, uint32_t) override {
        if (!mWarned)
            LogLine("HostChannel::Post: no host can be reached on this platform");
        mWarned = true;
        return false;
    }
    bool GetClientSize(int&, int&) const override { return false; }

private:
    bool mWarned = false;
};

}  // namespace

std::unique_ptr<HostChannel> OpenHostChannel(uint64_t handle) {
    if (handle == 0)
        return nullptr;
    HostChannelFactory factory;
    {
        std::lock_guard lock(gFactoryMutex);
        factory = gFactory;
    }
    if (factory)
        return factory(handle);
    return std::make_unique<UnreachableHost>();
}

void SetHostChannelFactory(HostChannelFactory factory) {
    std::lock_guard lock(gFactoryMutex);
    gFactory = std::move(factory);
}

}  // namespace tw::platform
