// Kind 8: synchronised key, status and EEPROM read frames.
#include <cstdio>
#include <cstring>

#include "keys/keys.h"
#include "keys/scan.h"
#include "link/protocol.h"
#include "power/power.h"

uint8_t backup_key;
uint8_t end_flag;
uint8_t eeprom_ready;
uint8_t eeprom_data[6];

namespace {

using namespace keyscan;

enum Kind : uint8_t { kKey, kStatus, kEeprom, kIgnored };

constexpr char kName[] = "process_kbdbuf_zb40";
constexpr int kSourceByte = 3;
constexpr int kKeyByte = 4;
constexpr int kStatusByte = 3;
constexpr int kEepromFirst = 4;  // bytes 4 to 9 are the six bytes read
constexpr uint8_t kSourceRemote = 1;
constexpr uint8_t kSourceFront = 2;
constexpr uint8_t kFirstOverRange = 0x80;

Kind kind_of(uint8_t type) {
  switch (type) {
    case proto::kTypeKey: return kKey;
    case proto::kTypeStatus: return kStatus;
    case proto::kTypeEeprom: return kEeprom;
    default: return kIgnored;
  }
}

Head classify(std::span<const uint8_t> held) {
  if (is_skip_byte(held[0])) return kSkippedByte;
  const SyncHead sync = sync_head(held);
  if (!sync.found) return kUnknownHead;
  return frame_head(kind_of(sync.type), sync.length);
}

void at_head(uint8_t kind, std::span<const uint8_t> held) {
  if (kind != kStatus) return;
  switch (held[kStatusByte]) {
    case proto::kModeSleep: pending_key = kReportSleep; return;
    case proto::kModeNormal: pending_key = kReportNormal; return;
    case proto::kModePowerOff: set_power_off(); return;
    default: return;
  }
}

void post_press(uint8_t source, uint8_t raw) {
  if (source == kSourceRemote) post_remote_press(raw); else post_front_press(raw);
}

void post_release(uint8_t source) {
  if (source == kSourceRemote) post_remote_release(); else post_front_release();
}

// The controller reports a release as the complement of the key pressed,
// and repeats it; only the first one is passed on.
void act_on_key(std::span<const uint8_t> frame) {
  // A frame whose payload ends before the key byte carries no key.
  if (finfo.model != 1 || frame.size() < kKeyByte + 2) return;
  const uint8_t source = frame[kSourceByte] & 0x0F;
  if (source != kSourceRemote && source != kSourceFront) return;
  const uint8_t k = frame[kKeyByte];
  if (k == static_cast<uint8_t>(0xFF - backup_key)) {
    if (end_flag == 0) {
      end_flag = 1;
      post_release(source);
    }
  } else if (k >= kFirstOverRange) {
    std::printf("==dqor  err: gKbdBuf[3] is over the MAX\n");
  } else {
    end_flag = 0;
    post_press(source, k);
    backup_key = k;
  }
  bSetFrontKey = source == kSourceRemote ? 0 : 1;
}

// A reply too short to hold the six bytes carries no address.
void act_on_eeprom(std::span<const uint8_t> frame) {
  if (frame.size() < kEepromFirst + sizeof eeprom_data + 1) return;
  std::memcpy(eeprom_data, frame.data() + kEepromFirst, sizeof eeprom_data);
  eeprom_ready = 1;
}

void act(uint8_t kind, std::span<const uint8_t> frame) {
  switch (kind) {
    case kKey: act_on_key(frame); return;
    case kStatus: post_status(); return;
    case kEeprom: act_on_eeprom(frame); return;
    default: return;
  }
}

constexpr Dialect kZb40{classify, at_head, sync_checksum_ok, act, {nullptr, 0}, {kName, 2576}};

}  // namespace

void process_kbdbuf_zb40() { scan_received(kZb40); }
