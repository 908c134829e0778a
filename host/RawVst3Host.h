#pragma once

// The pieces of a host made on the VST 3 interfaces alone (no JUCE on the host's
// side), for programs that must drive a module exactly as a DAW does: the module
// loaded by path, a host context, memory streams, and one instance's component and
// controller made and connected.
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace rawhost
{
using namespace Steinberg;

// Reference counting and interface lookup for the host's own objects.
template <typename First, typename... Others>
class HostObject : public First, public Others...
{
public:
    virtual ~HostObject() = default;

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        *obj = nullptr;
        if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, First::iid))
            *obj = static_cast<First*> (this);
        ((FUnknownPrivate::iidEqual (iid, Others::iid) ? (void) (*obj = static_cast<Others*> (this)) : (void) 0), ...);
        if (*obj == nullptr)
            return kNoInterface;
        addRef();
        return kResultOk;
    }

    uint32 PLUGIN_API addRef() override { return ++refs; }
    uint32 PLUGIN_API release() override
    {
        const auto left = --refs;
        if (left == 0)
            delete this;
        return left;
    }

private:
    std::atomic<uint32> refs { 1 };
};

// Owns one reference.
template <typename T>
struct Ptr
{
    T* p = nullptr;

    Ptr() = default;
    explicit Ptr (T* owned) : p (owned) {}
    Ptr (Ptr&& other) noexcept : p (std::exchange (other.p, nullptr)) {}
    Ptr& operator= (Ptr&& other) noexcept
    {
        reset();
        p = std::exchange (other.p, nullptr);
        return *this;
    }
    ~Ptr() { reset(); }

    void reset()
    {
        if (p != nullptr)
            p->release();
        p = nullptr;
    }
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }

    static Ptr query (FUnknown* from)
    {
        Ptr result;
        if (from != nullptr)
            from->queryInterface (T::iid, (void**) &result.p);
        return result;
    }
};

class HostApplication : public HostObject<Vst::IHostApplication>
{
public:
    tresult PLUGIN_API getName (Vst::String128 name) override;
    tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override;
};

class MemoryStream : public HostObject<IBStream>
{
public:
    std::vector<char> bytes;
    int64 position = 0;

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override;
    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override;
    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override;
    tresult PLUGIN_API tell (int64* pos) override;
};

// A module loaded from its bundle, and the class of its audio component.
struct Module
{
    void* handle = nullptr;
    IPluginFactory* factory = nullptr;
    TUID componentClass {};

    bool open (std::string bundle);
    void close();
};

// One instance: its component and controller, connected to each other.
struct PluginPair
{
    Ptr<Vst::IComponent> component;
    Ptr<Vst::IAudioProcessor> processor;
    Ptr<Vst::IEditController> controller;
    Ptr<Vst::IConnectionPoint> componentPoint, controllerPoint;

    bool create (Module& module, FUnknown* host);

    // What a host does on reload: the component's state, then the same bytes to the
    // controller.
    bool restore (MemoryStream& state);

    // Hosts differ in which half they let go of last; either may hold the processor
    // when it goes.
    enum class LastReleased { component, controller };
    void destroy (LastReleased last = LastReleased::component);
};
} // namespace rawhost
