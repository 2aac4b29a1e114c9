#pragma once
// IphoneEditorBase: the base of every section editor page and of the desktop card view. It binds
// controls to host parameters of the processor: a bound control writes its parameter when the user
// moves it and is refreshed from the parameter, on the message thread, whenever the parameter
// changes from anywhere (host automation, a program load, another view). It also turns mouse
// gestures on the page background into horizontal swipe reports for the page frames of the mobile
// view (FlickListener).
//
// A page creates its controls, binds them with registerControl, forwards its slider, combo-box and
// button callbacks to the shared callbacks here and ends its constructor with initialise().
//
// Threads: parameterValueChanged runs on whatever thread changed the parameter and only sets
// refresh marks; everything else runs on the message thread.
#include "ui/MainComponentBase.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

/** One control bound to one host parameter; owned by the page. */
struct ControlBinding
{
    ControlBinding (int index, juce::Component* boundControl) : parameterIndex (index), control (boundControl)
    {
    }

    int parameterIndex;                   // host parameter index (synth 0..199, effects 200..226)
    std::atomic<bool> needsRefresh{true}; // message thread (marked from the page's change flags)
    juce::Component* control;             // not owned; toggle, slider, combo box, NxLed or other
};

class IphoneEditorBase : public MainComponentBase, public juce::AudioProcessorParameter::Listener
{
public:
    /** Receiver of the swipe reports of a page (the mobile view's page frame). dx is the horizontal
        distance in page pixels from the press point, velocity in pixels per millisecond (positive
        to the right). */
    class FlickListener
    {
    public:
        virtual ~FlickListener() = default;
        virtual void flickStarted() {}
        virtual void flickMoved (int /*dx*/) {}
        virtual void flickEnded (int /*dx*/, float /*velocity*/) {}
    };

    static constexpr int flickRingSize = 32;
    /** Host parameter indices a page can bind lie below this (the processor has 227). */
    static constexpr int maxHostParameters = 256;
    /** The velocity is the mean speed over the newest steps that add up to at least this time. */
    static constexpr int flickVelocityWindowMs = 100;

    /** flickListener may be null (the desktop view): the page then ignores background presses. */
    IphoneEditorBase (ZelAudioProcessor& processor, FlickListener* flickListener);
    ~IphoneEditorBase() override;

    /** Binds control to host parameter parameterIndex (0..226) and listens to that parameter; a
        negative index binds no parameter, and every handler ignores that binding. A control may be bound more
       than once, a parameter to several controls. */
    void registerControl (int parameterIndex, juce::Component* control);
    /** The parameter index of the first binding of control, or -1. */
    int getParameterIndexOf (const juce::Component* control) const;

    // The shared control callbacks that a page's listener overrides forward to.
    void sliderValueChanged (juce::Slider* slider);
    void sliderDragStarted (juce::Slider* slider);
    void sliderDragEnded (juce::Slider* slider);
    void comboBoxChanged (juce::ComboBox* comboBox);
    void buttonClicked (juce::Button* button);

    /** Fills the bound combo boxes with the choices of their parameters, lets presses on labels
        through to the page, applies the knob mode and refreshes every binding. */
    void initialise() override;
    /** Marks every binding and triggers the asynchronous refresh. */
    virtual void refreshAllControls();

    /** Program labels (base), then every marked binding from its parameter's current value. */
    void handleAsyncUpdate() override;

    // juce::AudioProcessorParameter::Listener (any thread)
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    // The swipe gesture (only with a flick listener).
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    FlickListener* getFlickListener() const noexcept { return flickListener; }
    const std::vector<std::unique_ptr<ControlBinding>>& getBindings() const noexcept { return bindings; }

protected:
    /** The first binding of control, or null. */
    ControlBinding* findBinding (const juce::Component* control) const;
    /** The first binding of control when it names a parameter (index not negative), or null. */
    ControlBinding* findBoundParameter (const juce::Component* control) const;
    /** Notes that parameterIndex changed (any thread, lock-free); the next handleAsyncUpdate marks
        its bindings for refresh. */
    void markBindingsOf (int parameterIndex) noexcept;

private:
    /** The event's x in page pixels, in coordinates that do not move with the page. */
    int steadyX (const juce::MouseEvent& event) const;
    void storeStep (const juce::MouseEvent& event);
    float flickVelocity() const noexcept;
    static int dragDistance (const juce::MouseEvent& event);
    void refreshControl (juce::Component& control, float value);

    std::vector<std::unique_ptr<ControlBinding>> bindings; // registration order (message thread)
    // One change flag per host parameter (any thread sets, message thread clears). A parameter
    // notification never walks the bindings: the vector may be growing on the message thread
    // (a page registers its controls while parameters already notify it).
    std::array<std::atomic<bool>, maxHostParameters> changedParameters{};
    FlickListener* const flickListener;
    int lastX = 0; // in the parent's coordinates (steadyX)
    juce::int64 lastTime = 0;
    std::array<int, flickRingSize> stepX{};
    std::array<int, flickRingSize> stepTime{};
    int ringIndex = 0;
    int sampleCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphoneEditorBase)
};
