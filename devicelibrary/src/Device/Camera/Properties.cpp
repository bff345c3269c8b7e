/*
 * Describes every camera property as a constant table entry and registers a command factory for
 * each under its name. An entry holds what Command needs to work without code of its own for the
 * property: the request ids, the control behind it, the range, the texts of its values, how a
 * value is encoded and a reply decoded, and which products, builds and versions have it. Whatever
 * an entry leaves out keeps the default of Property. For standard controls the range is a
 * fallback, since Command replaces it with the one the camera reports.
 */
#include "Device/Camera/Properties.h"

#include <memory>

#include "Device/Camera/Command.h"
#include "Device/Camera/Property.h"

namespace zelmar::device::camera {
namespace {

using namespace command::support;
using command::ValueText;
using enum command::Access;

// Used by the entries that a generic UVC camera can serve as well. Nearly all of them rest on a
// standard control, which such a camera may be asked about.
constexpr command::ProductSet AnyCamera = Visk8 | GenericUvc;

// The standard controls, by their DirectShow numbers.
namespace standard {
// A number has meaning only within its set: pan and brightness are both 0.
constexpr Control Pan{ControlSet::CameraControl, 0};
constexpr Control Tilt{ControlSet::CameraControl, 1};
constexpr Control Roll{ControlSet::CameraControl, 2};
constexpr Control Zoom{ControlSet::CameraControl, 3};
constexpr Control Exposure{ControlSet::CameraControl, 4};
// DirectShow has the iris at 5, which no property here uses.
constexpr Control Focus{ControlSet::CameraControl, 6};
constexpr Control Brightness{ControlSet::VideoProcessing, 0};
constexpr Control Contrast{ControlSet::VideoProcessing, 1};
constexpr Control Hue{ControlSet::VideoProcessing, 2};
constexpr Control Saturation{ControlSet::VideoProcessing, 3};
constexpr Control Sharpness{ControlSet::VideoProcessing, 4};
constexpr Control Gamma{ControlSet::VideoProcessing, 5};
constexpr Control WhiteBalance{ControlSet::VideoProcessing, 7};
constexpr Control BacklightCompensation{ControlSet::VideoProcessing, 8};
constexpr Control Gain{ControlSet::VideoProcessing, 9};
constexpr Control PowerLineFrequency{ControlSet::VideoProcessing, 13};
}  // namespace standard

// The auto mode has the same set and number as the value it governs, and only the flag differs.
// Thus focus_auto and focus_depth both address control 6.
constexpr Control AutoModeOf(Control control) { return {control.set, control.id, /*autoMode=*/true}; }

// The numbers of each text table span exactly the range of the entries that use it, as FocusAreas
// does with 0 to 3. A text added here needs a wider range there.
constexpr ValueText MainsFrequencies[] = {{0, "Off"}, {1, "FiftyHz"}, {2, "SixtyHz"}};
constexpr ValueText FrameBehaviours[] = {{0, "Disabled"}, {1, "RemainInPlace"}, {2, "ZoomOutFully"}};
// The reverse of OffOn: here 0 means on. Swapping the two tables would turn a setting into its
// opposite.
constexpr ValueText OnOff[] = {{0, "On"}, {1, "Off"}};
constexpr ValueText OffOn[] = {{0, "Off"}, {1, "On"}};
constexpr ValueText Usage[] = {{0, "not_in_use"}, {1, "in_use"}};
// These are the DirectShow flags for automatic and manual control, which is why they start at 1
// and why off is 2.
constexpr ValueText AutoModes[] = {{1, "On"}, {2, "Off"}};
constexpr ValueText Flips[] = {{0, "Normal"}, {1, "Flipped"}};
constexpr ValueText FocusAreas[] = {{0, "UpperHalf"}, {1, "All"}, {2, "BottomHalf"}, {3, "MiddleArea"}};
constexpr ValueText Styles[] = {{0, "Normal"}, {1, "Clarity"}, {2, "Bright"}, {3, "PC"},
                                {4, "LED"},    {5, "Face"},    {6, "Default"}};
constexpr ValueText TrackingAreas[] = {{0, "Full"}, {1, "TopTwoThirds"}, {2, "TopHalf"}};
constexpr ValueText TrackingModes[] = {{0, "Mode1"}, {1, "Mode2"}, {2, "Default"}};
constexpr ValueText ZoomLimits[] = {{0, "OnePointFiveX"}, {1, "TwoX"}, {2, "ThreeX"}, {3, "FourX"}, {4, "EightX"}};

// Several properties have the same ids. It is the name that tells them apart.

constexpr Property AntiFlicker{
    .name = "anti_flicker",
    .ids = {0, 1},
    .control = standard::PowerLineFrequency,
    .range = {0, 2},
    .texts = MainsFrequencies,
    .setter = Setter::Long,
    .products = AnyCamera,
};

constexpr Property AutoFrameBehaviour{
    .name = "auto_frame_behaviour",
    .access = ReadOnly,
    .ids = {20, 1},
    .range = {0, 2},
    .texts = FrameBehaviours,
};

// Takes the reversed texts, so that "On" is sent as 0.
constexpr Property AutoFrameControl{
    .name = "auto_frame_control",
    .ids = {20, 2},
    .range = {0, 1},
    .texts = OnOff,
};

constexpr Property AutoTracking{
    .name = "auto_tracking",
    .ids = {16, 17},
    .range = {0, 1},
    .texts = OffOn,
};

constexpr Property BacklightCompensation{
    .name = "backlight_compensation",
    .ids = {0, 3},
    .control = standard::BacklightCompensation,
    .range = {0, 1},
    .texts = OffOn,
    .setter = Setter::Long,
    .products = AnyCamera,
};

// The gain is a signed byte: -10 arrives as 0xF6, which would read as 246 without the signed
// decoder.
constexpr Property BlueGain{
    .name = "blue_gain",
    .ids = {16, 14},
    .range = {-10, 10},
    .decoder = Decoder::SignedInteger,
};

constexpr Property CameraBrightness{
    .name = "camera_brightness",
    .ids = {0, 4},
    .control = standard::Brightness,
    .range = {0, 14},
    .setter = Setter::Long,
    .products = AnyCamera,
};

constexpr Property CameraInUse{
    .name = "camera_in_use",
    .access = ReadOnly,
    .ids = {25, 13},
    .range = {0, 1},
    .texts = Usage,
    .versions = Since(9, 1, 48),
};

// The decoder also makes Command set up the record from which the text is taken when the reply has
// no payload.
constexpr Property SerialNumber{
    .name = "camera_serial_number",
    .access = ReadOnly,
    .ids = {0, 39},
    .setter = Setter::Long,
    .decoder = Decoder::SerialText,
    .products = AnyCamera,
    .builds = Release,
};

// Unavailable makes Command refuse this on a real UVC camera, for get and set alike. Only a probe
// or a channel that is not UVC gets past that check.
constexpr Property ColourLevel{
    .name = "colour_level",
    .ids = {0, 5},
    .control = {ControlSet::Unavailable},
    .range = {0, 14},
    .setter = Setter::Long,
    .versions = Since(10, 0, 0),
};

constexpr Property ContrastLevel{
    .name = "contrast_level",
    .ids = {0, 6},
    .control = standard::Contrast,
    .range = {0, 14},
    .setter = Setter::Long,
    .products = AnyCamera,
};

constexpr Property DcrStrength{
    .name = "dcr_strength",
    .ids = {16, 12},
    .range = {0, 8},
};

constexpr Property ExposureCompensationAuto{
    .name = "exposure_compensation_auto",
    .ids = {3, 10},
    .control = AutoModeOf(standard::Exposure),
    .range = {1, 2},
    .texts = AutoModes,
    .products = AnyCamera,
};

// DirectShow gives exposure as a power of two in seconds, so -5 stands for 1/32 of a second and
// lower numbers for shorter times. The ids are those of white_balance_value as well, and the
// control tells the two requests apart.
constexpr Property ExposureCompensationValue{
    .name = "exposure_compensation_value",
    .ids = {3, 11},
    .control = standard::Exposure,
    .range = {-13, -5},
    .setter = Setter::Long,
    .decoder = Decoder::Integer64,
    .products = AnyCamera,
};

constexpr Property FlipHorizontal{
    .name = "flip_horizontal_value",
    .ids = {16, 25},
    .range = {0, 1},
    .texts = Flips,
};

constexpr Property FlipVertical{
    .name = "flip_vertical_value",
    .ids = {16, 24},
    .range = {0, 1},
    .texts = Flips,
};

// The set None keeps Command from asking the camera about support or range, but the number of the
// focus control still goes into the packet.
constexpr Property FocusArea{
    .name = "focus_area",
    .ids = {16, 4},
    .control = {ControlSet::None, standard::Focus.id},
    .range = {0, 3},
    .texts = FocusAreas,
};

constexpr Property FocusAuto{
    .name = "focus_auto",
    .ids = {3, 8},
    .control = AutoModeOf(standard::Focus),
    .range = {1, 2},
    .texts = AutoModes,
    .products = AnyCamera,
};

constexpr Property FocusDepth{
    .name = "focus_depth",
    .ids = {3, 9},
    .control = standard::Focus,
    .range = {0, 101},
    .setter = Setter::Long,
    .products = AnyCamera,
};

// Has the ids of pan_value, but a control from the other set.
constexpr Property Gain{
    .name = "gain",
    .ids = {0, 23},
    .control = standard::Gain,
    .range = {0, 64},
    .setter = Setter::Long,
    .products = AnyCamera,
};

constexpr Property Gamma{
    .name = "gamma",
    .ids = {0, 24},
    .control = standard::Gamma,
    .range = {159, 238},
    .setter = Setter::Long,
    .products = AnyCamera,
};

// Sends the same ids as camera_in_use, and differs in having neither range nor texts.
constexpr Property GetCurrentPreset{
    .name = "get_current_preset",
    .access = ReadOnly,
    .ids = {25, 13},
    .versions = Since(9, 1, 48),
};

// The preset setter sends one less than the caller's number. write_preset uses the same setter, so
// a number means the same preset in both.
constexpr Property GoToPreset{
    .name = "go_to_preset",
    .access = WriteOnly,
    .ids = {20, 5},
    .range = {0, 127},
    .setter = Setter::Preset,
};

// The caller has to give 0, the one value in range, because a request without a value would be a
// get, and this property cannot be read. The 0 itself is not sent.
constexpr Property HomeButton{
    .name = "home_button",
    .access = WriteOnly,
    .ids = {3, 0},
    .range = {0, 0},
    .setter = Setter::Ignored,
};

constexpr Property Hue{
    .name = "hue",
    .ids = {0, 25},
    .control = standard::Hue,
    .range = {0, 14},
    .setter = Setter::Long,
    .products = AnyCamera,
};

constexpr Property NumberOfSupportedPresets{
    .name = "number_of_presets",
    .access = ReadOnly,
    .ids = {20, 3},
};

constexpr Property PanValue{
    .name = "pan_value",
    .ids = {0, 23},
    .control = standard::Pan,
    .range = {-100, 100},
    .setter = Setter::Long,
    .decoder = Decoder::Integer64,
    .products = AnyCamera,
};

// Needs the signed decoder for the same reason as the blue gain.
constexpr Property RedGain{
    .name = "red_gain",
    .ids = {16, 15},
    .range = {-10, 10},
    .decoder = Decoder::SignedInteger,
};

// Takes 1 and nothing else. The setter makes Command refuse a request that has no value, where
// other properties would turn it into a get.
constexpr Property RestoreDefaults{
    .name = "restore_defaults",
    .access = WriteOnly,
    .ids = {16, 23},
    .range = {1, 1},
    .setter = Setter::RequiredByte,
};

constexpr Property RollValue{
    .name = "roll_value",
    .ids = {0, 26},
    .control = standard::Roll,
    .range = {0, 100},
    .setter = Setter::Long,
    .decoder = Decoder::Integer64,
    .products = AnyCamera,
    .versions = Since(10, 0, 0),
};

// The third number is the step: 60, 70, 80 and so on up to 200.
constexpr Property Saturation{
    .name = "saturation",
    .ids = {0, 27},
    .control = standard::Saturation,
    .range = {60, 200, 10},
    .setter = Setter::Long,
    .products = AnyCamera,
};

constexpr Property SharpnessLevel{
    .name = "sharpness_level",
    .ids = {0, 11},
    .control = standard::Sharpness,
    .range = {0, 14},
    .setter = Setter::Long,
    .products = AnyCamera,
};

constexpr Property Style{
    .name = "style",
    .ids = {16, 13},
    .range = {0, 6},
    .texts = Styles,
};

constexpr Property TiltValue{
    .name = "tilt_value",
    .ids = {0, 55},
    .control = standard::Tilt,
    .range = {-100, 100},
    .setter = Setter::Long,
    .decoder = Decoder::Integer64,
    .products = AnyCamera,
};

// This and the next two entries have the same ids, and their setters decide which byte of the
// payload is filled: the retain time byte 0, the area byte 1 and the mode byte 2.
constexpr Property TrackingArea{
    .name = "tracking_area",
    .ids = {25, 5},
    .range = {0, 2},
    .texts = TrackingAreas,
    .setter = Setter::TrackingArea,
    .versions = Since(9, 1, 48),
};

constexpr Property TrackingMode{
    .name = "tracking_mode",
    .ids = {25, 5},
    .range = {0, 2},
    .texts = TrackingModes,
    .setter = Setter::TrackingMode,
    .versions = Since(9, 1, 48),
};

// Three seconds are sent as a 3 in the first byte, padded to eight.
constexpr Property TrackingRetainSeconds{
    .name = "tracking_retain_seconds",
    .ids = {25, 5},
    .range = {1, 5},
    .setter = Setter::TrackingRetainSeconds,
    .versions = Since(9, 1, 48),
};

constexpr Property WebRTC{
    .name = "webrtc",
    .ids = {16, 27},
    .range = {0, 1},
    .texts = OffOn,
};

constexpr Property WhiteBalanceAuto{
    .name = "white_balance_auto",
    .ids = {0, 10},
    .control = AutoModeOf(standard::WhiteBalance),
    .range = {1, 2},
    .texts = AutoModes,
    .products = AnyCamera,
};

// The range is in kelvin and fits the 16 bits that the decoder reads. The decoder is needed
// because the eight-byte reply of a standard control would otherwise be taken as 32 bits.
constexpr Property WhiteBalanceValue{
    .name = "white_balance_value",
    .ids = {3, 11},
    .control = standard::WhiteBalance,
    .range = {2500, 8000},
    .setter = Setter::Long,
    .decoder = Decoder::WhiteBalance,
    .products = AnyCamera,
};

// Differs from go_to_preset only in its name and its second id, 4 instead of 5.
constexpr Property WritePreset{
    .name = "write_preset",
    .access = WriteOnly,
    .ids = {20, 4},
    .range = {0, 127},
    .setter = Setter::Preset,
};

constexpr Property ZoomLimit{
    .name = "zoom_limit",
    .ids = {16, 5},
    .range = {0, 4},
    .texts = ZoomLimits,
};

constexpr Property ZoomValue{
    .name = "zoom_value",
    .ids = {0, 15},
    .control = standard::Zoom,
    .range = {0, 16384},
    .setter = Setter::Long,
    .decoder = Decoder::Integer64,
    .products = AnyCamera,
};

// An entry that is missing from this list compiles, but never becomes a command. Names have to be
// unique, since they are the keys of the registry.
constexpr const Property* Properties[] = {
    &AntiFlicker,
    &AutoFrameBehaviour,
    &AutoFrameControl,
    &AutoTracking,
    &BacklightCompensation,
    &BlueGain,
    &CameraBrightness,
    &CameraInUse,
    &SerialNumber,
    &ColourLevel,
    &ContrastLevel,
    &DcrStrength,
    &ExposureCompensationAuto,
    &ExposureCompensationValue,
    &FlipHorizontal,
    &FlipVertical,
    &FocusArea,
    &FocusAuto,
    &FocusDepth,
    &Gain,
    &Gamma,
    &GetCurrentPreset,
    &GoToPreset,
    &HomeButton,
    &Hue,
    &NumberOfSupportedPresets,
    &PanValue,
    &RedGain,
    &RestoreDefaults,
    &RollValue,
    &Saturation,
    &SharpnessLevel,
    &Style,
    &TiltValue,
    &TrackingArea,
    &TrackingMode,
    &TrackingRetainSeconds,
    &WebRTC,
    &WhiteBalanceAuto,
    &WhiteBalanceValue,
    &WritePreset,
    &ZoomLimit,
    &ZoomValue,
};

}  // namespace

void RegisterCommands(command::CommandRegistry& registry) {
  for (const Property* property : Properties) {
    // The pointer is captured by value, because the loop variable is gone when the factory runs.
    // What it points to is a constant with static lifetime, so the reference that Command keeps
    // stays valid.
    registry.Register(property->name, [property](const command::CommandArgs& args) {
      return std::make_unique<Command>(*property, args);
    });
  }
}

}  // namespace zelmar::device::camera
