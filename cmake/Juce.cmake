# JUCE 8 built as two static libraries straight from the module sources (no JUCE tools run here).
#   juce_base: core, events, data structures, audio basics, cryptography. Enough for the engine,
#              the effects and headless tools; cheap to build again under a sanitizer.
#   juce_full: everything else the processor, the user interface and the application need.
# Every consumer compiles JUCE's headers with the same definitions, so they are PUBLIC.

set(ZEL_JUCE_DIR "${CMAKE_SOURCE_DIR}/third_party/juce/modules" CACHE PATH "JUCE modules folder")
if(NOT EXISTS "${ZEL_JUCE_DIR}/juce_core/juce_core.h")
  message(FATAL_ERROR "JUCE modules not found in ${ZEL_JUCE_DIR}: run scripts/setup.sh first")
endif()

set(ZEL_JUCE_MODULES juce_core juce_events juce_data_structures juce_graphics juce_gui_basics
    juce_gui_extra juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_processors
    juce_audio_utils juce_audio_plugin_client juce_cryptography)

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(ZEL_JUCE_SYS REQUIRED IMPORTED_TARGET alsa freetype2 fontconfig libpng libjpeg)
pkg_check_modules(ZEL_ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(ZEL_CURL REQUIRED IMPORTED_TARGET libcurl)

# The maker's homepage and e-mail address, as the plug-ins give them to hosts. Left empty, the
# LV2 description leaves them out; the VST3 factory has fields for them that it cannot leave out.
set(ZEL_VENDOR_URL "" CACHE STRING "The maker's homepage (https address) the plug-ins name")
set(ZEL_VENDOR_EMAIL "" CACHE STRING "The maker's e-mail address the plug-ins name")

add_library(juce_config INTERFACE)
target_include_directories(juce_config SYSTEM INTERFACE "${ZEL_JUCE_DIR}" ${ZEL_JUCE_SYS_INCLUDE_DIRS}
                           ${ZEL_CURL_INCLUDE_DIRS})
foreach(m IN LISTS ZEL_JUCE_MODULES)
  target_compile_definitions(juce_config INTERFACE JUCE_MODULE_AVAILABLE_${m}=1)
endforeach()
target_compile_definitions(juce_config INTERFACE
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_STANDALONE_APPLICATION=1
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=1
  JUCE_LOAD_CURL_SYMBOLS_LAZILY=1
  JUCE_ALSA=1
  JUCE_JACK=1
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_USE_FLAC=0
  JUCE_USE_OGGVORBIS=0
  JUCE_USE_MP3AUDIOFORMAT=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_STRICT_REFCOUNTEDPOINTER=1
  JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
  $<IF:$<CONFIG:Debug>,DEBUG=1,NDEBUG=1>
  $<$<CONFIG:Debug>:JUCE_LOG_ASSERTIONS=1>
  JucePlugin_Build_Standalone=1
  JucePlugin_Build_VST=0
  JucePlugin_Build_VST3=0
  JucePlugin_Build_AU=0
  JucePlugin_Build_AUv3=0
  JucePlugin_Build_AAX=0
  JucePlugin_Build_LV2=0
  JucePlugin_Build_Unity=0
  JucePlugin_IsSynth=1
  JucePlugin_WantsMidiInput=1
  JucePlugin_ProducesMidiOutput=0
  JucePlugin_IsMidiEffect=0
  JucePlugin_EditorRequiresKeyboardFocus=0
  JucePlugin_Enable_ARA=0
  "JucePlugin_Name=\"ZEL3\""
  "JucePlugin_Desc=\"ZEL3\""
  "JucePlugin_Manufacturer=\"KORVANTE\""
  "JucePlugin_ManufacturerWebsite=\"${ZEL_VENDOR_URL}\""
  "JucePlugin_ManufacturerEmail=\"${ZEL_VENDOR_EMAIL}\""
  JucePlugin_ManufacturerCode=0x4b6f7276
  JucePlugin_PluginCode=0x5a656c33
  JucePlugin_Version=1.50.91
  "JucePlugin_VersionString=\"1.50.91\""
  JucePlugin_VersionCode=0x15a5b
  JucePlugin_VSTUniqueID=JucePlugin_PluginCode
  JucePlugin_VSTNumMidiInputs=16
  JucePlugin_VSTNumMidiOutputs=16
  JucePlugin_MaxNumInputChannels=2
  JucePlugin_MaxNumOutputChannels=2
  "JucePlugin_Vst3Category=\"Instrument|Synth\""
  "JucePlugin_CFBundleIdentifier=com.korvante.zel3"
  JucePlugin_AUMainType=0
  JucePlugin_AUSubType=JucePlugin_PluginCode
  JucePlugin_AUExportPrefix=ZEL3AU
  "JucePlugin_AUExportPrefixQuoted=\"ZEL3AU\""
  JucePlugin_AUManufacturerCode=JucePlugin_ManufacturerCode
  JucePlugin_AAXIdentifier=com.korvante.zel3
  JucePlugin_AAXManufacturerCode=JucePlugin_ManufacturerCode
  JucePlugin_AAXProductId=JucePlugin_PluginCode
  JucePlugin_AAXCategory=0
  JucePlugin_AAXDisableBypass=0
  JucePlugin_AAXDisableMultiMono=0)
target_compile_features(juce_config INTERFACE cxx_std_17)

set(_jm "${ZEL_JUCE_DIR}")
add_library(juce_base STATIC
  ${_jm}/juce_core/juce_core.cpp
  ${_jm}/juce_core/juce_core_CompilationTime.cpp
  ${_jm}/juce_events/juce_events.cpp
  ${_jm}/juce_data_structures/juce_data_structures.cpp
  ${_jm}/juce_audio_basics/juce_audio_basics.cpp
  ${_jm}/juce_cryptography/juce_cryptography.cpp)
target_link_libraries(juce_base PUBLIC juce_config PkgConfig::ZEL_ZLIB Threads::Threads dl rt)
set_target_properties(juce_base PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_compile_options(juce_base PRIVATE -w)

# The graphics and widget modules: part of juce_full, and of the host that the plug-in tests build
# (tests/plugin).
set(ZEL_JUCE_GUI_SOURCES
  ${_jm}/juce_graphics/juce_graphics.cpp
  ${_jm}/juce_graphics/juce_graphics_Harfbuzz.cpp
  ${_jm}/juce_graphics/juce_graphics_Sheenbidi.c
  ${_jm}/juce_gui_basics/juce_gui_basics.cpp
  ${_jm}/juce_gui_extra/juce_gui_extra.cpp)
add_library(juce_full STATIC
  ${ZEL_JUCE_GUI_SOURCES}
  ${_jm}/juce_audio_devices/juce_audio_devices.cpp
  ${_jm}/juce_audio_formats/juce_audio_formats.cpp
  ${_jm}/juce_audio_processors/juce_audio_processors.cpp
  ${_jm}/juce_audio_utils/juce_audio_utils.cpp)
target_include_directories(juce_full PRIVATE
  "${_jm}/juce_audio_processors/format_types/VST3_SDK"
  "${_jm}/juce_audio_processors/format_types/LV2_SDK"
  "${_jm}/juce_audio_processors/format_types/LV2_SDK/lv2")
target_link_libraries(juce_full PUBLIC juce_base PkgConfig::ZEL_JUCE_SYS)
target_compile_options(juce_full PRIVATE -w)

# The standalone wrapper holds main(); only the application links it.
set(ZEL_JUCE_STANDALONE_SOURCE "${_jm}/juce_audio_plugin_client/juce_audio_plugin_client_Standalone.cpp")
