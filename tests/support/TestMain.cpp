// Main of every test binary: a private home per process (HOME, XDG_CONFIG_HOME, TZ=UTC), one
// JUCE context for the whole binary, and the test thread as the message thread.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <dlfcn.h>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
std::string makePrivateHome()
{
    const char* root = std::getenv ("ZEL_TEST_HOME_ROOT");
    std::string base = root != nullptr ? root : "/tmp";
    ::mkdir (base.c_str(), 0700);
    std::string pattern = base + "/home-XXXXXX";
    if (::mkdtemp (pattern.data()) == nullptr)
        return {};
    const std::string config = pattern + "/.config";
    ::mkdir (config.c_str(), 0700);
    ::setenv ("HOME", pattern.c_str(), 1);
    ::setenv ("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv ("TZ", "UTC", 1);
    return pattern;
}

/** The framework opens libcurl at its first web request and closes it from a static destructor,
    which unloads libcurl and the libraries it brought in, thread-local storage and all. The leak
    checker runs after the static destructors and walks the main thread's dynamic thread-local
    blocks: one of an unloaded library can crash its tracer ("Tracer caught signal 11"). A
    library that is already loaded is kept until the process ends (a test run only). */
void keepNetworkLibrariesLoaded()
{
    for (const char* name :
         {"libcurl.so", "libcurl.so.4", "libcurl.so.3", "libcurl-gnutls.so.4", "libcurl-gnutls.so.3"})
        if (void* handle = ::dlopen (name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
            ::dlclose (handle); // drops only the reference just taken: the library stays
}

#if JUCE_LOG_ASSERTIONS
/** The framework assertions that a case is known to trip, each with the cases (Suite.Name) that
    trip it, found by the Debug runs. Anywhere else the same assertion fails the case. */
struct ToleratedSite
{
    const char* site;
    std::vector<const char*> cases;
};

const std::vector<ToleratedSite>& toleratedSites()
{
    static const std::vector<ToleratedSite> sites{
        // A headless case asks for the keyboard focus of a component that is on no screen (the
        // code asks for it as the user interface does).
        {"juce_Component.cpp:2694",
         {"AlertGeometry.BaseScaleAndNonFiniteScaleUseBaseSize",
          "AlertGeometry.DesktopEditorAtScaleTwoMatchesGoldenLayout",
          "AlertGeometry.PanelNeverExceedsParent",
          "AlertKeys.ButtonClickAnswersItsIndex",
          "AlertKeys.ClickOutsideTheButtonsDoesNothing",
          "AlertKeys.KeyTableForOneTwoAndThreeButtons",
          "AlertKeys.ShowFunctionsCaptionsAndEscapeAnswer",
          "AlertLifetime.CallbackRunsWhileAttachedAndAlertIsGoneAfterwards",
          "AlertLifetime.CallbackThatDeletesTheParent",
          "AlertLifetime.DoesNotFollowLaterParentResizes",
          "AlertLifetime.ParentDeletedWhileOpenTakesTheAlertsWithIt",
          "AlertLifetime.StackedAlertsNewestInFront",
          "AlertPaint.DimPanelAndHighlightedButtonByPixel",
          "AlertPaint.SnapshotsOnDesktopAndMobileParents",
          "CommunityBrowser.DeleteAsksFirstAndDeletesThePatchItWasAskedFor",
          "CommunityEditor.UploadAlertsAppearOverTheEditorsMainView",
          "DesktopBrowser.WriteModeAsksWithTheNamesAndWritesOnlyOnYes",
          "DesktopSettingsPages.APageDeletedWhileAFieldIsEditedKeepsTheTypedText",
          "DesktopSettingsPages.TypedTextInTheNameAndTripKeyFieldsIsReadable",
          "MainComponentBase.ExportWritesTheProgramUnderASafeNameAndReplacesTheTargetAtomically",
          "MobileBrowser.WriteGridChoosesOnlyExistingSlotsAndWritesAfterYes",
          "MobileView.ButtonsReachTheirActionsInTheEditor",
          "MobileView.SnapshotsOfEveryTabAndOfAnAlert",
          "NxLabel.OpensOnlyForPlainClicksOfAnEditableLabel",
          "NxLabel.ReturnKeepsAndEscapeDropsTheTypedText",
          "NxLookAndFeel.ValueBoxAndItsEditorTakeTheSlidersTextBoxColours",
          "NxSlider.PressingTheSliderDropsAnOpenValueBoxEditThenDrags",
          "SettingsActions.BackupThatCannotReachItsTargetAlertsAndLeavesNothingBehind",
          "SettingsActions.BackupToAFifoOrALinkToADeviceIsRefusedAndLeavesThemAlone",
          "SettingsActions.FactoryRestoreAsksAndOnlyYesRestores",
          "SettingsActions.LoadRejectsWhatIsNotABankAndKeepsBankAndBankFile",
          "SettingsActions.TripKeyLabelIsMaskedAndEditedBehindPasswordCharacters",
          "SettingsActions.UserNameLanguageAndTripHelp",
          "StandaloneApp.AnUnwritableSettingsFolderAtStartIsToldInTheFirstEditor",
          "UpdateCheck.DownloadOpensOnlyHttpsPages",
          "UpdateCheck.EveryAnswerWritesTheFile",
          "UpdateCheck.NewerReleasePromptsOverTheEditorAndStampsTheFile",
          "UpdateCheck.SettingsDecideWhetherToAskAndWhetherToPrompt",
          "UpdateCheck.SkippedVersionStaysSilentButTheNextReleaseIsOffered",
          "UpdateCheck.SlowReplyNeverHoldsTheMessageThread",
          "UpdateCheckPerProcessor.SecondEditorStartsNoSecondCheck",
          "UserMessages.ADamagedBankFoundAtStartIsShownInTheFirstEditor",
          "UserMessages.AnAlertClosedWithItsEditorComesBackInTheNext",
          "UserMessages.WaitForTheFirstEditorAndComeOneAfterAnother",
          "WiFiSelector.HostileNamesAndPasswordsReachNmcliAsOneUnchangedArgumentEach",
          "WiFiSelector.WrongPasswordShowsTheCauseAndTheFailedOverlayUntilOk"}},
        // The case makes the application object outside START_JUCE_APPLICATION.
        {"juce_ApplicationBase.cpp:147",
         {"MobileView.HostAndApplicationVariants",
          "StandaloneAccess.InsideTheApplicationWithFirstRunDefaults",
          "StandaloneApp.AnUnwritableSettingsFolderAtStartIsToldInTheFirstEditor",
          "StandaloneApp.QuitRequestClosesModalComponentsFirst",
          "StandaloneApp.QuitSaysOnStandardErrorWhatItCouldNotSave",
          "StandaloneApp.WritableSettingsFoldersAreProbedWithoutAWord",
          "StandaloneSettings.TextThatWouldHangTheFrameworkParserIsNotGivenToIt",
          "StandaloneSettingsFile.EveryDamageStartsWithDefaultsKeepsTheBytesAndIsTold",
          "StandaloneWindow.LoadASavedStateReadsOnlyABoundedRegularFileAndTellsWhy"}},
        // Still open: an opaque component leaves part of itself unpainted.
        {"juce_Component.cpp:1644",
         {"LoadingOverlayOnDesktop.FadesThroughAProxyWhileShowing",
          "LookAndFeelOnDesktop.WindowsAreToldWhenTheDefaultIsDestroyed",
          "ViewUpload.AViewDeletedDuringItsUploadIsNotCalledBack",
          "ViewUpload.SuccessIsAnnouncedOverTheViewAndTheProgressWindowGoes"}},
        // Still open: text that is not valid UTF-8 made into a String.
        {"juce_String.cpp:2167",
         {"CloudHttp.WellFormedUtf8IsRecognised", "LocalProviderTest.PathsStayInsideTheRoot"}},
        // Still open: a literal that is not ASCII made into a String.
        {"juce_String.cpp:327",
         {"CommunitySort.KeysAreTrimmedLowerCaseWithZzzForEmpty",
          "PlatformSettingsFile.ReadsAndWritesTheFrameworkPropertyFileFormat"}},
        // Still open: an editor deleted without editorBeingDeleted.
        {"juce_AudioProcessorEditor.cpp:54", {"CommunityEditor.UploadAlertsAppearOverTheEditorsMainView"}},
    };
    return sites;
}

/** Debug builds log every failed jassert (JUCE_LOG_ASSERTIONS, set for them): each one fails the
    running test, except a site of the table above in one of its cases, which is printed only. */
struct FailOnAssertion : juce::Logger
{
    static bool accepted (const juce::String& message)
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        if (test == nullptr)
            return false;
        const std::string name = std::string (test->test_suite_name()) + "." + test->name();
        for (const auto& entry : toleratedSites())
            if (message.endsWith (entry.site))
                for (const char* c : entry.cases)
                    if (name == c)
                        return true;
        return false;
    }

    void logMessage (const juce::String& message) override
    {
        std::cerr << message << std::endl;
        if (message.startsWith ("JUCE Assertion failure") && !accepted (message))
            ADD_FAILURE() << message << " (not tolerated in this case: see toleratedSites in TestMain.cpp)";
    }
};
#endif
} // namespace

int main (int argc, char** argv)
{
    // Test discovery only lists names: it needs no home and no JUCE.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        if (std::string (argv[i]).rfind ("--gtest_list_tests", 0) == 0)
            listing = true;
    ::testing::InitGoogleTest (&argc, argv);
    if (listing)
        return RUN_ALL_TESTS();

    const std::string home = makePrivateHome();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
#if JUCE_LOG_ASSERTIONS
        FailOnAssertion failOnAssertion;
        juce::Logger::setCurrentLogger (&failOnAssertion);
#endif
        result = RUN_ALL_TESTS();
#if JUCE_LOG_ASSERTIONS
        if (juce::Logger::getCurrentLogger() == &failOnAssertion)
            juce::Logger::setCurrentLogger (nullptr);
#endif
    }
    keepNetworkLibrariesLoaded();
    if (!home.empty() && std::getenv ("ZEL_KEEP_TEST_HOME") == nullptr)
        juce::File (home).deleteRecursively (false);
    return result;
}
