// The interface identifiers are defined here, once for every program built on these
// pieces.
#define INIT_CLASS_IID
#include "RawVst3Host.h"
#undef INIT_CLASS_IID

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>

namespace rawhost
{
// Copies the text one character at a time, widening each to TChar, and stops after writing the
// terminating zero.
tresult PLUGIN_API HostApplication::getName (Vst::String128 name)
{
    const char* text = "quarn raw host";
    for (int i = 0;; ++i)
        if ((name[i] = (Vst::TChar) text[i]) == 0)
            break;
    return kResultOk;
}

// Refuses every request with a null object, so a module cannot get host-made objects through this
// context.
tresult PLUGIN_API HostApplication::createInstance (TUID, TUID, void** obj)
{
    *obj = nullptr;
    return kResultFalse;
}

// Copies at most the bytes left after position; a negative count or a position past the end reads
// nothing. kResultOk is returned even then, so readers detect the end from numBytesRead. Example:
// with 10 bytes, position 8 and a request for 4, two bytes are read.
tresult PLUGIN_API MemoryStream::read (void* buffer, int32 numBytes, int32* numBytesRead)
{
    const auto n = (int32) std::clamp<int64> ((int64) bytes.size() - position, 0, std::max (numBytes, 0));
    std::memcpy (buffer, bytes.data() + position, (size_t) n);
    position += n;
    if (numBytesRead != nullptr)
        *numBytesRead = n;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::write (void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytes < 0)
        return kInvalidArgument;
    // Writing past the end grows the vector. After a seek beyond the end, resize fills the gap
    // with zeros.
    if ((size_t) (position + numBytes) > bytes.size())
        bytes.resize ((size_t) (position + numBytes));
    std::memcpy (bytes.data() + position, buffer, (size_t) numBytes);
    position += numBytes;
    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::seek (int64 pos, int32 mode, int64* result)
{
    // Any mode other than set or current counts from the end. A negative target is refused and
    // leaves position as it was, while targets past the end are accepted.
    const int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (int64) bytes.size();
    if (base + pos < 0)
        return kInvalidArgument;
    position = base + pos;
    if (result != nullptr)
        *result = position;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::tell (int64* pos)
{
    if (pos != nullptr)
        *pos = position;
    return kResultOk;
}

bool Module::open (std::string bundle)
{
    // Trailing slashes are trimmed first, so the stem and library path come out the same. Example:
    // /p/Synth.vst3/ gives /p/Synth.vst3/Contents/x86_64-linux/Synth.so.
    while (bundle.size() > 1 && bundle.back() == '/')
        bundle.pop_back();
    auto stem = bundle.substr (bundle.find_last_of ('/') + 1);
    stem = stem.substr (0, stem.rfind (".vst3"));
    const auto so = bundle + "/Contents/x86_64-linux/" + stem + ".so";
    handle = dlopen (so.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return std::fprintf (stderr, "cannot load %s: %s\n", so.c_str(), dlerror()), false;

    using Entry = bool (*) (void*);
    // ModuleEntry gets the library handle and must succeed before the factory is requested.
    if (auto entry = (Entry) dlsym (handle, "ModuleEntry"); entry == nullptr || ! entry (handle))
        return std::fprintf (stderr, "ModuleEntry failed\n"), false;

    using GetFactory = IPluginFactory* (PLUGIN_API*) ();
    auto getFactory = (GetFactory) dlsym (handle, "GetPluginFactory");
    factory = getFactory != nullptr ? getFactory() : nullptr;
    if (factory == nullptr)
        return std::fprintf (stderr, "no plug-in factory\n"), false;

    // Keeps the first class whose category is the audio-effect class; PluginPair::create
    // instantiates that class ID.
    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo info {};
        if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
        {
            std::memcpy (componentClass, info.cid, sizeof (TUID));
            return true;
        }
    }
    return std::fprintf (stderr, "no audio component\n"), false;
}

// Releases the factory and calls ModuleExit before dlclose, since both run code inside the
// library.
void Module::close()
{
    if (factory != nullptr)
        factory->release();
    factory = nullptr;
    using Exit = bool (*)();
    if (auto exitModule = (Exit) dlsym (handle, "ModuleExit"))
        exitModule();
    dlclose (handle);
}

// Order: create and initialize the component, query its processor, create the controller class the
// component names, initialize it, then connect the two connection points both ways. A false return
// can leave some members set; destroy releases whatever exists.
bool PluginPair::create (Module& module, FUnknown* host)
{
    Vst::IComponent* c = nullptr;
    if (module.factory->createInstance (module.componentClass, Vst::IComponent::iid, (void**) &c) != kResultOk)
        return false;
    component = Ptr<Vst::IComponent> (c);
    if (component->initialize (host) != kResultOk)
        return false;
    processor = Ptr<Vst::IAudioProcessor>::query (component.p);

    TUID controllerClass {};
    Vst::IEditController* e = nullptr;
    if (component->getControllerClassId (controllerClass) != kResultOk
        || module.factory->createInstance (controllerClass, Vst::IEditController::iid, (void**) &e) != kResultOk)
        return false;
    controller = Ptr<Vst::IEditController> (e);
    if (controller->initialize (host) != kResultOk)
        return false;

    componentPoint = Ptr<Vst::IConnectionPoint>::query (component.p);
    controllerPoint = Ptr<Vst::IConnectionPoint>::query (controller.p);
    if (! componentPoint || ! controllerPoint)
        return false;
    componentPoint->connect (controllerPoint.p);
    controllerPoint->connect (componentPoint.p);
    // The processor query result is checked only here, after everything else has been made and
    // connected.
    return (bool) processor;
}

// Both halves read the same stream from offset 0, because the component's setState leaves the
// position after whatever it consumed.
bool PluginPair::restore (MemoryStream& state)
{
    state.seek (0, IBStream::kIBSeekSet, nullptr);
    const bool componentTaken = component->setState (&state) == kResultOk;
    // The controller's answer is not looked at: JUCE's is the SDK base class's,
    // which says it did nothing while it took the values.
    state.seek (0, IBStream::kIBSeekSet, nullptr);
    controller->setComponentState (&state);
    return componentTaken;
}

// Disconnects while both halves are still alive, then terminates and releases them in the chosen
// order. The processor reference always goes with the component.
void PluginPair::destroy (LastReleased last)
{
    if (componentPoint && controllerPoint)
    {
        componentPoint->disconnect (controllerPoint.p);
        controllerPoint->disconnect (componentPoint.p);
    }
    componentPoint.reset();
    controllerPoint.reset();
    const auto releaseController = [this]
    {
        if (controller)
        {
            // The component handler is cleared before terminate, so the controller holds no
            // handler while it shuts down.
            controller->setComponentHandler (nullptr);
            controller->terminate();
        }
        controller.reset();
    };
    const auto releaseComponent = [this]
    {
        if (component)
            component->terminate();
        processor.reset();
        component.reset();
    };
    if (last == LastReleased::component)
        releaseController(), releaseComponent();
    else
        releaseComponent(), releaseController();
}
} // namespace rawhost
