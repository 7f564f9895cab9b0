#pragma once
// The fields of NTFS file records, read in one place: little-endian numbers, the FILE record
// header, the walk over a record's attributes, resident values and the fields of
// $STANDARD_INFORMATION, $FILE_NAME, $DATA and attribute-list entries. The volume access and
// the master-file-table reader both read records through this; each names the rules by which
// its walk bounds an attribute. Nothing here checks that a field lies inside its buffer: the
// callers check the lengths first.
#include <bit>
#include <cstdint>
#include <cstring>

namespace platform::ntfs {

// Little-endian numbers at any address.
template <typename T>
inline T readLittleEndian(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) {
    if constexpr (sizeof v == 2) v = T(__builtin_bswap16(v));
    if constexpr (sizeof v == 4) v = T(__builtin_bswap32(v));
    if constexpr (sizeof v == 8) v = T(__builtin_bswap64(v));
  }
  return v;
}
inline uint16_t le16(const uint8_t* p) {
  return readLittleEndian<uint16_t>(p);
}
inline uint32_t le32(const uint8_t* p) {
  return readLittleEndian<uint32_t>(p);
}
inline uint64_t le64(const uint8_t* p) {
  return readLittleEndian<uint64_t>(p);
}

// The record number of a file reference (its low 48 bits; the rest is a sequence number).
constexpr uint64_t kReferenceMask = 0xFFFFFFFFFFFFull;
inline uint64_t referencedRecord(const uint8_t* p) {
  return le64(p) & kReferenceMask;
}

// Attribute types.
constexpr uint32_t kStandardInformation = 0x10;
constexpr uint32_t kAttributeList = 0x20;
constexpr uint32_t kFileName = 0x30;
constexpr uint32_t kData = 0x80;
constexpr uint32_t kBitmap = 0xB0;
constexpr uint32_t kEndMarker = 0xFFFFFFFF;

// The FILE record header.
// The first 512 bytes of an NTFS volume: its name and the boot signature.
inline bool isNtfsBootSector(const uint8_t* boot) {
  return std::memcmp(boot + 3, "NTFS    ", 8) == 0 && boot[510] == 0x55 && boot[511] == 0xAA;
}

inline bool hasFileSignature(const uint8_t* record) {
  return std::memcmp(record, "FILE", 4) == 0;
}
inline uint16_t firstAttributeOffset(const uint8_t* record) {
  return le16(record + 0x14);
}
constexpr uint16_t kRecordIsDirectory = 0x02;
inline uint16_t recordFlags(const uint8_t* record) {
  return le16(record + 0x16);
}
inline uint32_t bytesInUse(const uint8_t* record) {
  return le32(record + 0x18);
}
// The base record an extension record belongs to; 0 for a base record.
constexpr uint32_t kBaseReferenceEnd = 0x28;
inline uint64_t baseRecord(const uint8_t* record) {
  return referencedRecord(record + 0x20);
}

// NTFS protects every 512 bytes of a multi-sector record, whatever the sector size.
constexpr int kUpdateSequenceStride = 512;
// Applies the update-sequence fix-ups of one multi-sector record of `size` bytes in place;
// false when the sequence does not fit the record or a sector does not carry it.
bool applyUpdateSequence(uint8_t* record, int size);

// One attribute inside a record; `length` bytes of it lie inside the record.
struct Attribute {
  const uint8_t* p;
  uint32_t type;
  uint32_t length;

  // The form byte (offset 8): 0 resident, 1 non-resident. Needs a length of 9 or more.
  uint8_t formCode() const { return p[8]; }
  bool nonResident() const { return p[8] != 0; }
  bool unnamed() const { return p[9] == 0; }

  // Resident header (0x18 bytes): the value's length and offset.
  uint32_t valueLength() const { return le32(p + 0x10); }
  uint16_t valueOffset() const { return le16(p + 0x14); }

  // Non-resident header (0x40 bytes and more).
  int64_t startVcn() const { return int64_t(le64(p + 0x10)); }
  uint16_t runListOffset() const { return le16(p + 0x20); }
  uint64_t allocatedSize() const { return le64(p + 0x28); }
  uint64_t dataSize() const { return le64(p + 0x30); }
  uint64_t initializedSize() const { return le64(p + 0x38); }
};
constexpr uint32_t kResidentHeaderSize = 0x18;
constexpr uint32_t kNonResidentHeaderSize = 0x40;

// A resident value taken 24 bytes after its attribute's start (its place in an unnamed
// resident attribute), when `needed` bytes of it lie inside the attribute; else null.
inline const uint8_t* valueAfterHeader(const Attribute& a, uint32_t needed) {
  return a.length >= kResidentHeaderSize && needed <= a.length - kResidentHeaderSize
             ? a.p + kResidentHeaderSize
             : nullptr;
}

// A resident value where its header places it, when it lies inside the attribute.
inline bool residentValue(const Attribute& a, const uint8_t*& value, uint32_t& length) {
  if (a.nonResident()) return false;
  length = a.valueLength();
  const uint32_t offset = a.valueOffset();
  if (offset > a.length || length > a.length - offset) return false;
  value = a.p + offset;
  return true;
}

// The fields of a $STANDARD_INFORMATION value.
struct StandardInformation {
  const uint8_t* v;
  static constexpr uint32_t kThroughAttributes = 0x24;  // bytes the fields below need
  int64_t creationTime() const { return int64_t(le64(v)); }
  int64_t modificationTime() const { return int64_t(le64(v + 8)); }
  int64_t lastAccessTime() const { return int64_t(le64(v + 0x18)); }
  uint32_t fileAttributes() const { return le32(v + 0x20); }
};

// The fields of a $FILE_NAME value.
struct FileName {
  const uint8_t* v;
  static constexpr uint32_t kThroughSizes = 0x38;  // bytes parent and sizes need
  static constexpr uint32_t kNameOffset = 0x42;    // bytes before the name
  static constexpr uint8_t kDosNameSpace = 2;
  uint64_t parentRecord() const { return referencedRecord(v); }
  uint64_t allocatedSize() const { return le64(v + 0x28); }
  uint64_t dataSize() const { return le64(v + 0x30); }
  uint32_t flags() const { return le32(v + 0x38); }
  uint8_t nameLength() const { return v[0x40]; }  // in UTF-16 units
  uint8_t nameSpace() const { return v[0x41]; }
  const uint8_t* name() const { return v + kNameOffset; }
};

// An entry of an attribute list.
struct AttributeListEntry {
  const uint8_t* e;
  static constexpr uint32_t kMinimumLength = 0x1A;
  uint32_t type() const { return le32(e); }
  uint16_t length() const { return le16(e + 4); }
  uint8_t nameLength() const { return e[6]; }
  int64_t startVcn() const { return int64_t(le64(e + 8)); }
  uint64_t record() const { return referencedRecord(e + 0x10); }
};

// How a walk bounds the attributes of a record. An attribute that breaks a rule ends the
// walk as the end marker does.
struct AttributeWalkRules {
  bool fullLength;          // the length at offset 4 read as 32 bits, else its low 16 bits
  bool withinBytesInUse;    // stop at the header's bytes in use where that lies in the record
  uint32_t minimumLength;   // at least 1, so that every step moves on
  uint32_t lengthMultiple;  // the length must be a multiple of this
};

// Steps by the low 16 bits of the length and takes any length that moves on and stays inside
// the record.
constexpr AttributeWalkRules kLenientWalk{false, false, 1, 1};
// Steps by the full 32-bit length, which must cover a header, be a multiple of 8 and stay
// inside the bytes in use.
constexpr AttributeWalkRules kStrictWalk{true, true, kResidentHeaderSize, 8};

// Walks the attributes of a record of `size` bytes from its first-attribute offset; `visit`
// takes each Attribute and answers whether the walk goes on. Every attribute it is handed
// lies inside the record.
template <AttributeWalkRules Rules, typename Visit>
void walkAttributes(const uint8_t* record, uint32_t size, Visit&& visit) {
  static_assert(Rules.minimumLength >= 1 && Rules.lengthMultiple >= 1);
  uint32_t limit = size;
  if constexpr (Rules.withinBytesInUse) {
    const uint32_t inUse = bytesInUse(record);
    if (inUse <= size && inUse >= 0x18) limit = inUse;
  }
  uint32_t pos = firstAttributeOffset(record);
  while (pos + 8 <= limit) {
    const uint8_t* p = record + pos;
    const uint32_t type = le32(p);
    if (type == kEndMarker) break;
    const uint32_t length = Rules.fullLength ? le32(p + 4) : le16(p + 4);
    if (length < Rules.minimumLength || length % Rules.lengthMultiple != 0 || length > limit - pos)
      break;
    if (!visit(Attribute{p, type, length})) break;
    pos += length;
  }
}

}  // namespace platform::ntfs
