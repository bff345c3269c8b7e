/// <reference types="node" />

// Two habits of this module are easy to trip over, and the types show both. Many methods *return* a TypeError for
// wrong arguments, in place of their result. And the promises of reads reject with a plain string, not an Error.

/**
 * An object that reports events. The module calls `applyEmit` for each of them, and the application supplies it on the
 * class's prototype before any object is made. What it throws is discarded. The README shows how to make these classes
 * EventEmitters; `Listenable` then describes their listeners, once the application has imported
 * "zelmar-device-library/listeners" for its types.
 */
export interface EventSource<Events> {
  applyEmit<Name extends keyof Events>(this: void, source: this, name: Name, payload: Events[Name]): void;
}

/** What an event source gains by inheriting from EventEmitter. */
export interface Listenable<Events> {
  on<Name extends keyof Events>(name: Name, listener: (payload: Events[Name]) => void): this;
  once<Name extends keyof Events>(name: Name, listener: (payload: Events[Name]) => void): this;
  off<Name extends keyof Events>(name: Name, listener: (payload: Events[Name]) => void): this;
  removeAllListeners(name?: keyof Events): this;
}

/** The rejection of a write, a registration method or `fastCalibrate`. */
export interface DeviceError extends Error {
  /** The status code; 499 for a failure that has no code of its own. */
  code: number;
  details: string;
}

// The manager

/** Each source is watched only if its option is `true`. */
export interface InitializeOptions {
  shouldMonitorUsb?: boolean;
  shouldMonitorFile?: boolean;
  /** Accepted, and has no effect. */
  shouldMonitorSPI?: boolean;
  shouldMonitorUDP?: boolean;
}

export interface UsbProductId {
  vid: number;
  pid: number;
}

export interface MockServerSession {
  address: string;
  port: string | number;
  session: string;
}

export type FirmwareBuildType = 'release' | 'development' | 'manufacturing';

export interface ZelmarMockDeviceArgs {
  /** A text with "halvemere" in it is a VEXA hub; with "SP" as well an audio bar, with "MP" a microphone pod. */
  productType:
    'qorb5' | 'qorb7' | 'dual-qorb' | 'qorb7s' | 'qorb9' | 'visk8' | 'generic-uvc' | `${string}halvemere${string}`;
  /** "major.minor.build" */
  firmwareVersion: string;
  firmwareBuildType: FirmwareBuildType;
  /**
   * The `.json` file to create. Its name refines the product: "dual" in it makes a dual-qorb, "qorb7s" a QORB7S, and
   * "hub-4-2-lab.json" is a hub with four bars and two pods. Its folder is created if it is missing, but no folder
   * above that.
   */
  path: string;
  /**
   * Required for a generic camera and for VEXA products, and a TypeError is thrown for them if it is no number.
   * Ignored for the others. 0 has the manager pick one.
   */
  pid?: number;
}

export interface ManagerEvents {
  /** The devices that are connected or expected back in a moment. */
  'device-list-change': WrappedZelmarDevice[];
}

export interface WrappedZelmarDeviceManager extends EventSource<ManagerEvents> {}

/**
 * Finds devices. Keep a reference to it: collecting it does what `cleanUp` does. Before `initialize` and after
 * `cleanUp`, every method but `generateMockDeviceFile` returns null.
 */
export class WrappedZelmarDeviceManager {
  constructor();

  /**
   * Starts watching; without options, every source. The process then stays alive until `cleanUp`. A second call does
   * nothing. Blocks for the first scan and 250 ms more: 37.5 s when UDP is watched and no device answers there.
   */
  initialize(options?: InitializeOptions): null;

  /** Stops everything, and closes every object that was handed out. Blocks, and waits out a flash in progress. */
  cleanUp(): null;

  /** The connected devices, each always as the same object. This and the next two block up to 2 s during a change. */
  getDevices(): WrappedZelmarDevice[] | null;
  /** Also finds a device that is no longer connected. */
  getDevice(id: string): WrappedZelmarDevice | TypeError | null;
  getDefaultDevice(): WrappedZelmarDevice | null;

  /** The UVC cameras that are present but not managed. */
  getGenericUvcProducts(): (UsbProductId & { name: string })[] | null;
  /**
   * @throws {TypeError} for a `vid` or a `pid` that is no number, as `generateMockDeviceFile` does for the `pid` of a
   * product that needs one.
   */
  addManagedUvcProducts(products: readonly UsbProductId[]): TypeError | null;
  removeManagedUvcProducts(products: readonly UsbProductId[]): TypeError | null;

  // The following block while they do their work, and resolve with null whether or not it succeeded.

  addMockDirectory(path: string): Promise<null> | TypeError | null;
  /** Its devices leave with the next change among the watched files. */
  removeMockDirectory(path: string): Promise<null> | TypeError | null;
  /**
   * Takes the session, or the path of a JSON file with its three members as strings. Blocks until each of the session's
   * devices has started.
   */
  addMockServerSession(config: MockServerSession | string): Promise<null> | TypeError | null;
  /** Resolves a second after the file is written. Null if `pid` is 0 and the manager is not initialised. */
  generateMockDeviceFile(args: ZelmarMockDeviceArgs): Promise<null> | TypeError | null;
}

// Property values

export interface Point {
  x: number;
  y: number;
  z: number;
}

export interface RoomLimits {
  x_limit_left: number;
  x_limit_right: number;
  y_limit_near: number;
  y_limit_far: number;
  z_limit_down: number;
  z_limit_up: number;
}

export interface SecondBar {
  bar1_x: number;
  bar1_y: number;
  bar1_z: number;
  bar1_to_bar0_orientation: 'SOUTH' | 'EAST' | 'NORTH' | 'WEST' | 'UNKNOWN';
}

export interface Geometry extends RoomLimits, SecondBar {
  bar0_x: number;
  bar0_y: number;
  bar0_z: number;
}

export interface ExtendedLocation extends Point {
  bp_level_smooth: number;
  bp_level_raw: number;
  bp_far_end: boolean;
  bp_noise: boolean;
  bp_speaker: boolean;
  bp_voice_amp_signal: boolean;
  bp_voice_activity_detected: boolean;
}

export interface TdoaLocation extends ExtendedLocation {
  tdoa_x: number;
  tdoa_y: number;
  tdoa_z: 0;
  single_bar_tdoa_x: number;
  single_bar_tdoa_y: number;
}

export interface ZoneDefinition extends Record<`point${0 | 1 | 2 | 3 | 4 | 5 | 6 | 7}`, Point> {
  bitShift: number;
  zonePriority: number;
  numberOfVertices: number;
}

export interface ComponentGeometry extends Point {
  orientation: number;
  logical_bar_id: number;
  accelerometer: Point;
  magnetometer: Point;
}

export interface Mounting {
  mount_type?: number;
  wall_mount_gross?: number;
  ceiling_mount_gross?: number;
}

export type VexaGeometry = RoomLimits & Record<`bar${0 | 1 | 2 | 3}` | `pod${0 | 1}`, ComponentGeometry & Mounting>;

export interface BarPosition extends Point {
  orientation: number;
  rotation: number;
}

export interface TextValue {
  string: string;
}

export interface NumberValue {
  /** A bigint for a 64-bit value outside ±(2^53 − 1), even 2^53, which a number can hold; never for "zoom_value". */
  number: number | bigint;
  /** The name of the value, if it has one. */
  string?: string;
}

/** Each property always has the same one of these forms. */
export type PropertyValue =
  | TextValue
  | NumberValue
  | { location: Point & { power: number } }
  | { location_ex: ExtendedLocation }
  | { location_tdoa: TdoaLocation }
  | { geometry: Geometry }
  | { room_dimensions: RoomLimits | SecondBar | Record<string, never> }
  | { microphone_eq: { low: number; mid: number; high: number } }
  | { vexa_geometry_info: VexaGeometry }
  | { vexa_component_geometry: ComponentGeometry }
  | ZoneDefinition
  | Point
  | BarPosition;

/**
 * Sets the function that tells from its accelerometer how a VEXA component is mounted. Reading "vexa_geometry_info"
 * calls it for each of the six components, and adds the numbers that it returns; a lone number is `wall_mount_gross`.
 *
 * @throws {TypeError} unless it is given exactly one function.
 */
export function setVexaWallMountGrossResolver(
  resolver: (accelerometer: Point) => Mounting | number | null | void,
): void;

// The device

export type DeviceType =
  | 'qorb5'
  | 'qorb7'
  | 'dual-qorb'
  | 'qorb7s'
  | 'qorb9'
  | 'visk8'
  | 'generic-uvc'
  | 'VEXA'
  | 'VEXA_AudioBar'
  | 'VEXA_MicPod'
  | 'Unrecognized device';

export interface HardwareComponent {
  /** In upper case. It is repeated under the key that `hardwareIdentifierType` names. */
  hardwareIdentifier: string;
  /** This, `hardwareType` and `model` are empty for an unknown model. */
  hardwareIdentifierType: 'serialNumber' | 'macAddress' | '';
  hardwareType: string;
  deviceId: 0;
  model: string;
  serialNumber?: string;
  macAddress?: string;
  portNumber?: number;
}

export interface CommandDescription {
  /** The range is given only for a property that can be written. */
  min?: number;
  max?: number;
  step?: number;
  /** The names of its values, if they have any. */
  valuemap?: Record<number, string>;
  readable: boolean;
  writable: boolean;
  readonly: boolean;
  writeonly: boolean;
  commandname: string;
}

export interface SettingReset {
  name: string;
  value: number | string;
  code: number;
  success: boolean;
  message: string;
}

/**
 * One device. Each promise but that of `fastCalibrate` holds a thread of the worker pool until the device has answered.
 *
 * After the manager's `cleanUp`, promises reject in their usual shape with "The current device has no active
 * connection.", and the other methods throw an Error with that text.
 */
export class WrappedZelmarDevice {
  private constructor();

  getDeviceId(): string;
  getDeviceType(): DeviceType;
  /** "major.minor.build" */
  getFirmwareVersion(): string;
  getFirmwareBuildType(): FirmwareBuildType | 'unknown';
  getHardware(): HardwareComponent[];
  /** @throws {SyntaxError} for any other device than a generic camera. */
  getGenericCameraInfo(): UsbProductId & { friendlyName: string };
  /** The properties that this device supports, by name, but for the hidden ones and those of a camera. */
  getCommands(): Record<string, CommandDescription>;
  hasCommand(name: string): boolean | TypeError;

  isConnected(): boolean;
  isUpdatingFirmware(): boolean;
  isUsbConnected(): boolean;
  isSubwooferConnected(): boolean;
  isDefaultAudioDevice(): boolean;

  connection(): WrappedZelmarConnectionEmitter;
  status(): WrappedZelmarDeviceStatusEmitter;
  /** Starts the monitor, which blocks for over a second unless it runs already. It is always the same object. */
  voiceAmpMicRmsMonitor(): WrappedZelmarVamMicRMSEmitter;

  /**
   * Rejects with a string: the reason for a refusal, or "unknown payload type: " and a number for the few properties
   * whose values have no JavaScript form.
   *
   * @throws {TypeError} for wrong arguments, as the next two do.
   */
  get(name: string): Promise<PropertyValue>;
  /** Rejects with a string. */
  getFirmwareVersionEmmc(partition: 'SecBoot' | 'App1' | 'App2' | 'Mfg' | 'Recovery'): Promise<TextValue>;
  /** `barId` is 0 to 5. Rejects with a string. */
  getVoiceLiftBarPosition(barId: number): Promise<BarPosition>;

  /**
   * Numbers are cut to 32-bit integers. A string is the name of a value in `getCommands`, or an address; any other is
   * sent as its bytes. Rejects with a DeviceError.
   *
   * @throws {Error} for an array that holds anything but numbers.
   */
  set(name: string, value: number | string | readonly number[] | Date): Promise<'success'> | TypeError;
  /** Writes a property whose value is a text. Rejects with a DeviceError. */
  setStr(name: string, text: string): Promise<'success'> | TypeError;

  /**
   * From 1 (low speed) to 5 (SuperSpeed+). A device of a mock server asks its server, and blocks until it answers: 0.3
   * to 1.2 s if it is silent, and then throws.
   *
   * @throws {Error} when there is no USB connection.
   */
  getSystemUsbSpeed(): number;
  /** `speed` is 2 or 3. Takes up to 12 s. Rejects with a DeviceError. */
  setSystemUsbSpeed(speed: number): Promise<'success'>;

  /** Both resolve even when some of their writes failed, and reject with a string. */
  resetAudioSettings(): Promise<SettingReset[]>;
  postConfigResetSettingsCleanUp(): Promise<SettingReset[]>;
  /** Blocks until the device has answered. @throws {Error} unless it is a QORB7S or a QORB9. */
  powerCycle(): null;

  /**
   * Resolves with "" when the device stores none; a simulated one gives "{}" or empty members instead. Rejects with a
   * DeviceError.
   */
  readIotRegistration(): Promise<string>;
  /** "" and "{}" delete it. Rejects with a DeviceError. @throws {TypeError} for any other type of argument. */
  writeIotRegistration(text: string | Buffer): Promise<'success'>;

  /** Starts loading a copy of `image`. Both flags default to true. @throws {Error} for wrong arguments. */
  loadFirmware(image: Buffer, reset?: boolean, fullErase?: boolean): WrappedZelmarFirmwareLoad;

  playTestTone(): WrappedZelmarTestTonePlayback;
  fastCalibrateWithStatus(): WrappedZelmarFastCalibrate;
  /** Rejects with a DeviceError. */
  fastCalibrate(): Promise<null>;
}

// Its emitters. After the manager's `cleanUp` they are silent, and `cancel` does nothing.

/** The strings are the upper-case id of the device, or of the component that came or went. */
export interface ConnectionEvents {
  connected: string;
  disconnected: string;
  resetting: string;
  reconnected: string;
  'factory-reset-in-progress': boolean;
}

export interface WrappedZelmarConnectionEmitter extends EventSource<ConnectionEvents> {}
export class WrappedZelmarConnectionEmitter {
  private constructor();
}

export interface StatusEvents {
  'fast-calibration-in-progress': boolean;
  'usb-speed-reset-started': true;
  'usb-speed-reset-finished': true;
  'usb-connected': boolean;
  'usb-disconnected': true;
  'subwoofer-connected': boolean;
  'config-reset': 'in-progress' | 'completed' | 'unknown';
  /** JSON text. */
  'mixer-cfg-response': string;
}

export interface WrappedZelmarDeviceStatusEmitter extends EventSource<StatusEvents> {}
export class WrappedZelmarDeviceStatusEmitter {
  private constructor();
}

export interface LevelEvents {
  /** The level of the voice-amplification microphone, five times a second. */
  data: number;
}

export interface WrappedZelmarVamMicRMSEmitter extends EventSource<LevelEvents> {
  /** The application supplies this too. */
  removeAllListeners(name?: 'data'): this;
}
export class WrappedZelmarVamMicRMSEmitter {
  private constructor();
  /** Stops the monitor, and calls `removeAllListeners("data")`. */
  cancel(): null;
}

export interface FirmwareLoadEvents {
  /**
   * The last one has the phase "complete", "failure" or "abandoned". With `reset`, a device that does not come back
   * keeps the load "resetting" until `cancel`. `progress` is a percentage, and can step back as a phase begins.
   */
  data: { message: string; phase: string; progress: number };
}

export interface WrappedZelmarFirmwareLoad extends EventSource<FirmwareLoadEvents> {}
export class WrappedZelmarFirmwareLoad {
  private constructor();
  /** Asks for the load to be given up; an event tells the outcome. A camera's load, and a bar's copy, go on. */
  cancel(): null;
}

export interface TestToneEvents {
  /** The last one has the phase "complete", "failure" or "canceled", and blocks for a second afterwards. */
  data: { message: string; phase: string };
}

export interface WrappedZelmarTestTonePlayback extends EventSource<TestToneEvents> {}
export class WrappedZelmarTestTonePlayback {
  private constructor();
  cancel(): null;
}

export interface FastCalibrateEvents {
  /** Ends like a test tone. `progress` is a percentage; only the refusal of a busy device lacks it. */
  data: { message: string; phase: string; progress?: number };
}

export interface WrappedZelmarFastCalibrate extends EventSource<FastCalibrateEvents> {}
export class WrappedZelmarFastCalibrate {
  private constructor();
}
