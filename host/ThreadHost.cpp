// A small host made on the VST 3 interfaces alone, the way a DAW drives a module with
// no editor open: several instances play on audio threads of their own while this
// program's main thread (its "UI thread") chooses programs, edits values after them,
// saves states and reloads them into fresh instances. Every call the module makes into
// the host's interfaces is recorded with the thread it came on; any that did not come
// on the UI thread fails the run. Built with ThreadSanitizer (scripts/thread-host.sh)
// it also shows any data race between the host's threads and the module's.
//
//   quarn-thread-host <bundle.vst3> [instances] [rounds]
#include "RawVst3Host.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace rawhost;

namespace
{
const std::thread::id uiThread = std::this_thread::get_id();

//==============================================================================
// Host callbacks, counted by kind and by whether they came on the UI thread.
struct CallLog
{
    std::mutex lock;
    std::map<std::string, int> onUi, elsewhere;

    void record (const char* what)
    {
        const std::lock_guard<std::mutex> l (lock);
        if (std::this_thread::get_id() == uiThread)
            ++onUi[what];
        else
            ++elsewhere[what];
    }
};

CallLog callLog;

//==============================================================================
// What a DAW does when told of a change: it reads every value again, there and then.
// Like Ardour, it holds a lock of its own while it sets a value, so a restart asked
// for from within that call would never return; here it is counted as a fault.
class ComponentHandler : public HostObject<Vst::IComponentHandler, Vst::IComponentHandler2>
{
public:
    Vst::IEditController* controller = nullptr;
    bool settingValue = false;

    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return callLog.record ("beginEdit"), kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return callLog.record ("performEdit"), kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return callLog.record ("endEdit"), kResultOk; }
    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        callLog.record (settingValue ? "restartComponent within setParamNormalized" : "restartComponent");
        if ((flags & Vst::kParamValuesChanged) != 0 && controller != nullptr)
        {
            volatile double sum = 0;
            for (int32 i = 0; i < controller->getParameterCount(); ++i)
            {
                Vst::ParameterInfo info {};
                if (controller->getParameterInfo (i, info) == kResultOk)
                    sum = sum + controller->getParamNormalized (info.id);
            }
        }
        return kResultOk;
    }
    tresult PLUGIN_API setDirty (TBool) override { return callLog.record ("setDirty"), kResultOk; }
    tresult PLUGIN_API requestOpenEditor (FIDString) override { return callLog.record ("requestOpenEditor"), kResultOk; }
    tresult PLUGIN_API startGroupEdit() override { return callLog.record ("startGroupEdit"), kResultOk; }
    tresult PLUGIN_API finishGroupEdit() override { return callLog.record ("finishGroupEdit"), kResultOk; }
};

//==============================================================================
// One point per parameter per block is all this host sends, and all it keeps of what
// the module sends back (the last one).
class ValueQueue : public Vst::IParamValueQueue
{
public:
    Vst::ParamID id = 0;
    Vst::ParamValue value = 0;

    tresult PLUGIN_API queryInterface (const TUID, void** obj) override { return *obj = nullptr, kNoInterface; }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return 1; }
    tresult PLUGIN_API getPoint (int32 index, int32& offset, Vst::ParamValue& v) override
    {
        if (index != 0)
            return kResultFalse;
        offset = 0;
        v = value;
        return kResultOk;
    }
    tresult PLUGIN_API addPoint (int32, Vst::ParamValue v, int32& index) override
    {
        value = v;
        index = 0;
        return kResultOk;
    }
};

class ParameterChanges : public Vst::IParameterChanges
{
public:
    static constexpr int capacity = 1024;
    ValueQueue queues[capacity];
    int count = 0;

    void add (Vst::ParamID id, Vst::ParamValue v)
    {
        if (count < capacity)
        {
            queues[count].id = id;
            queues[count++].value = v;
        }
    }

    tresult PLUGIN_API queryInterface (const TUID, void** obj) override { return *obj = nullptr, kNoInterface; }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    int32 PLUGIN_API getParameterCount() override { return count; }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        return index >= 0 && index < count ? &queues[index] : nullptr;
    }
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
    {
        for (index = 0; index < count; ++index)
            if (queues[index].id == id)
                return &queues[index];
        if (count == capacity)
            return nullptr;
        queues[count].id = id;
        return &queues[index = count++];
    }
};

class EventList : public Vst::IEventList
{
public:
    static constexpr int capacity = 8;
    Vst::Event events[capacity] {};
    int count = 0;

    void note (bool on, int16 pitch, int32 offset)
    {
        if (count == capacity)
            return;
        auto& e = events[count++];
        e = {};
        e.sampleOffset = offset;
        if (on)
        {
            e.type = Vst::Event::kNoteOnEvent;
            e.noteOn = { 0, pitch, 0.0f, 0.8f, 0, -1 };
        }
        else
        {
            e.type = Vst::Event::kNoteOffEvent;
            e.noteOff = { 0, pitch, 0.0f, -1, 0.0f };
        }
    }

    tresult PLUGIN_API queryInterface (const TUID, void** obj) override { return *obj = nullptr, kNoInterface; }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    int32 PLUGIN_API getEventCount() override { return count; }
    tresult PLUGIN_API getEvent (int32 index, Vst::Event& e) override
    {
        if (index < 0 || index >= count)
            return kResultFalse;
        e = events[index];
        return kResultOk;
    }
    tresult PLUGIN_API addEvent (Vst::Event&) override { return kResultFalse; }
};

constexpr int blockSize = 256;
constexpr double sampleRate = 48000.0;

// One instance: component and controller connected to each other, and the audio
// thread that plays it while the UI thread works on it.
struct Instance
{
    PluginPair plugin;
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IEditController* controller = nullptr;
    ComponentHandler* handler = nullptr;
    std::vector<Vst::ParameterInfo> params;
    Vst::ParameterInfo program {};

    std::thread audio;
    std::atomic<bool> playing { false };
    std::atomic<int64> queuedProgram { -1 }, queuedEdit { -1 };
    std::atomic<int> blocks { 0 }, nonFinite { 0 };
    float peak = 0;

    // Values the processor reported, with the block that reported them, for the UI
    // thread to give the controller, as a DAW does. A report from a block that was
    // under way when the host set that parameter itself is older than the host's value.
    struct Report
    {
        Vst::ParamValue value;
        int block;
    };
    std::mutex reportedLock;
    std::map<Vst::ParamID, Report> reported;
    Vst::ParamID lastEdited = Vst::kNoParamId;
    int lastEditBlock = -1;

    // Returns whether there were any.
    bool passReportedValuesOn()
    {
        std::map<Vst::ParamID, Report> values;
        {
            const std::lock_guard<std::mutex> l (reportedLock);
            values.swap (reported);
        }
        for (const auto& [id, report] : values)
            if (id != lastEdited || report.block > lastEditBlock)
                setValue (id, report.value);
        return ! values.empty();
    }

    void setValue (Vst::ParamID id, Vst::ParamValue value)
    {
        handler->settingValue = true;
        controller->setParamNormalized (id, value);
        handler->settingValue = false;
    }

    bool create (Module& module, FUnknown* host)
    {
        if (! plugin.create (module, host))
            return false;
        component = plugin.component.p;
        processor = plugin.processor.p;
        controller = plugin.controller.p;

        handler = new ComponentHandler();
        handler->controller = controller;
        controller->setComponentHandler (handler);

        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            controller->getParameterInfo (i, info);
            if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
                program = info;
            else if ((info.flags & Vst::ParameterInfo::kCanAutomate) != 0)
                params.push_back (info);
        }
        return program.stepCount > 0 && ! params.empty();
    }

    void start()
    {
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
        processor->setupProcessing (setup);
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
        component->activateBus (Vst::kEvent, Vst::kInput, 0, true);
        component->setActive (true);
        processor->setProcessing (true);
        playing = true;
        audio = std::thread ([this] { play(); });
    }

    void play()
    {
        std::vector<float> left (blockSize), right (blockSize);
        float* channels[] = { left.data(), right.data() };
        Vst::AudioBusBuffers out {};
        out.numChannels = 2;
        out.channelBuffers32 = channels;
        Vst::ProcessContext context {};
        context.sampleRate = sampleRate;
        context.state = Vst::ProcessContext::kPlaying;
        context.tempo = 120;
        context.state |= Vst::ProcessContext::kTempoValid;

        for (int block = 0; playing; ++block)
        {
            ParameterChanges changes, reports;
            EventList events;
            // A program the UI thread chose, and an edit it made, reach the processor
            // too, as a DAW sends them.
            if (const auto p = queuedProgram.exchange (-1); p >= 0)
                changes.add (program.id, (double) p / program.stepCount);
            if (const auto edit = queuedEdit.exchange (-1); edit >= 0)
                changes.add ((Vst::ParamID) (edit >> 20), (double) (edit & 0xfffff) / 0xfffff);
            const int16 pitch = (int16) (48 + (block / 16) % 24);
            if (block % 16 == 0)
                events.note (true, pitch, 7);
            if (block % 16 == 12)
                events.note (false, pitch, 100);

            Vst::ProcessData data {};
            data.processMode = Vst::kRealtime;
            data.symbolicSampleSize = Vst::kSample32;
            data.numSamples = blockSize;
            data.numOutputs = 1;
            data.outputs = &out;
            data.inputParameterChanges = &changes;
            data.outputParameterChanges = &reports;
            data.inputEvents = &events;
            data.processContext = &context;
            processor->process (data);
            context.projectTimeSamples += blockSize;
            if (reports.count > 0)
            {
                const std::lock_guard<std::mutex> l (reportedLock);
                for (int i = 0; i < reports.count; ++i)
                    reported[reports.queues[i].id] = { reports.queues[i].value, block };
            }

            for (int i = 0; i < blockSize; ++i)
                for (auto* ch : channels)
                {
                    if (! std::isfinite (ch[i]))
                        ++nonFinite;
                    else
                        peak = std::max (peak, std::abs (ch[i]));
                }
            ++blocks;
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    }

    void stop()
    {
        if (audio.joinable())
        {
            playing = false;
            audio.join();
            processor->setProcessing (false);
            component->setActive (false);
        }
    }

    void destroy (PluginPair::LastReleased last)
    {
        stop();
        plugin.destroy (last);
        if (handler != nullptr)
            handler->release();
        handler = nullptr;
    }

    std::vector<double> values() const
    {
        std::vector<double> v;
        for (const auto& p : params)
            v.push_back (controller->getParamNormalized (p.id));
        v.push_back (controller->getParamNormalized (program.id));
        return v;
    }
};

std::string title (const Vst::ParameterInfo& info)
{
    std::string out;
    for (int i = 0; i < 128 && info.title[i] != 0; ++i)
        out += info.title[i] < 0x80 ? (char) info.title[i] : '?';
    return out;
}

int countMismatches (const Instance& saved, const std::vector<double>& a, const std::vector<double>& b)
{
    int n = a.size() == b.size() ? 0 : 1;
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        if (std::abs (a[i] - b[i]) > 1.0e-6)
            std::fprintf (stderr, "  %s: %.7f saved, %.7f reloaded\n",
                          title (i < saved.params.size() ? saved.params[i] : saved.program).c_str(), a[i], b[i]), ++n;
    return n;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
        return std::fprintf (stderr, "usage: %s <bundle.vst3> [instances] [rounds]\n", argv[0]), 2;
    const std::string bundle = argv[1];
    const int numInstances = argc > 2 ? std::max (1, std::atoi (argv[2])) : 4;
    const int rounds = argc > 3 ? std::max (1, std::atoi (argv[3])) : 20;

    Module module;
    if (! module.open (bundle))
        return 1;
    auto* host = new HostApplication();

    int failures = 0, programChanges = 0, programsReported = 0, reloads = 0, reloadMismatches = 0;
    {
        std::vector<std::unique_ptr<Instance>> instances;
        for (int i = 0; i < numInstances; ++i)
        {
            instances.push_back (std::make_unique<Instance>());
            if (! instances.back()->create (module, host))
                return std::fprintf (stderr, "instance %d could not be made\n", i), 1;
            instances.back()->start();
        }

        std::mt19937 random (12345);
        for (int round = 0; round < rounds; ++round)
        {
            for (auto& instance : instances)
            {
                // Another program, chosen on the controller and sent to the processor.
                const int programs = instance->program.stepCount + 1;
                const int current = (int) std::lround (instance->controller->getParamNormalized (instance->program.id) * instance->program.stepCount);
                const int chosen = (current + 1 + (int) (random() % (uint32) (programs - 1))) % programs;
                instance->setValue (instance->program.id, (double) chosen / instance->program.stepCount);
                instance->queuedProgram = chosen;
                ++programChanges;

                // A value changed after the program, as a user does.
                const auto& edited = instance->params[random() % instance->params.size()];
                // A value as the parameter writes it (a whole number for one that
                // counts), as a user types it into a host's field.
                double value = (double) (random() % 1000) / 999.0;
                Vst::String128 text {};
                if (instance->controller->getParamStringByValue (edited.id, value, text) == kResultOk)
                    instance->controller->getParamValueByString (edited.id, text, value);
                instance->setValue (edited.id, value);
                instance->lastEdited = edited.id;
                instance->lastEditBlock = instance->blocks;
                instance->queuedEdit = ((int64) edited.id << 20) | (int64) std::lround (value * 0xfffff);
            }
            // Until every instance has played the changes (not a measure of time: a
            // slow build only waits longer).
            for (auto& instance : instances)
            {
                const int seen = instance->blocks;
                while (instance->blocks < seen + 3)
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
                if (instance->passReportedValuesOn())
                    ++programsReported;
            }

            // A saved state reloaded into a fresh instance, while the others play:
            // the fresh controller must hold the same values.
            auto& source = *instances[(size_t) round % instances.size()];
            auto* state = new MemoryStream();
            if (source.component->getState (state) == kResultOk)
            {
                Instance fresh;
                if (fresh.create (module, host))
                {
                    fresh.plugin.restore (*state);
                    fresh.start();
                    std::this_thread::sleep_for (std::chrono::milliseconds (5));
                    const int mismatches = countMismatches (source, source.values(), fresh.values());
                    if (mismatches > 0)
                        std::fprintf (stderr, "reload %d: %d values differ from the saved instance\n", reloads, mismatches);
                    reloadMismatches += mismatches > 0 ? 1 : 0;
                    ++reloads;
                }
                // Built and let go of while the module's message thread runs the
                // others' timers, the component last in one round, the controller
                // in the next.
                fresh.destroy (round % 2 == 0 ? PluginPair::LastReleased::component : PluginPair::LastReleased::controller);
            }
            state->release();
        }

        for (auto& instance : instances)
        {
            instance->stop();
            if (instance->nonFinite > 0)
                ++failures, std::fprintf (stderr, "an instance put %d non-finite samples out\n", instance->nonFinite.load());
            if (! (instance->peak > 1.0e-3f))
                ++failures, std::fprintf (stderr, "an instance played silence (peak %g)\n", instance->peak);
        }
        for (size_t i = 0; i < instances.size(); ++i)
            instances[i]->destroy (i % 2 == 0 ? PluginPair::LastReleased::component : PluginPair::LastReleased::controller);
    }
    host->release();
    module.close();

    std::printf ("%d instances, %d program changes (%d reported back by the processor), %d reloads\n",
                 numInstances, programChanges, programsReported, reloads);
    // The only call this host expects: an edit (performEdit and its gestures) would
    // be one the module made up, as no editor is open.
    for (auto& [what, n] : callLog.onUi)
    {
        std::printf ("  %s on the UI thread: %d\n", what.c_str(), n);
        if (what != "restartComponent")
            ++failures;
    }
    for (auto& [what, n] : callLog.elsewhere)
        std::printf ("  %s on another thread: %d\n", what.c_str(), n), ++failures;
    if (programsReported != programChanges)
        ++failures, std::printf ("a program change did not reach the host from the processor\n");
    if (reloadMismatches > 0)
        ++failures, std::printf ("%d reloads differed from their saved instance\n", reloadMismatches);
    std::printf (failures == 0 ? "clean\n" : "FAILED\n");
    return failures == 0 ? 0 : 1;
}
