// CSdpDecoder: the queries on the document's lists (bandwidths, times with
// their r= and z= lines, media sections, e= and p= lines, attributes). Each
// holds the document's lock across its reads, so that an encoder's setter on
// another thread cannot change the list under it.
#include "parse/sdp_decoder.h"

#include "fields/attribute_field.h"
#include "fields/bandwidth_field.h"
#include "fields/repeat_field.h"
#include "fields/time_field.h"
#include "fields/time_zone_adjust_field.h"
#include "media/media_descriptor.h"
#include "parse/sdp_decoder_access.h"
#include "parse/sdp_document.h"

#include <limits>

using Plexwood::NetworkStreaming::ISdpMediaInfo;
using Plexwood::NetworkStreaming::SdpZoneAdjustment;
using px::EntryAt;
using px::ReadDocument;
using px::ReadField;

namespace {
// Codes of the queries with several outputs.
constexpr int32_t kFound = 0;
// GetBandwidthAt and GetAttributePair also answer this for an index past the end, so there -1 does
// not by itself mean that nothing was parsed. In GetRepeat it does.
constexpr int32_t kNoDocument = -1;
// GetZoneAdjustment
constexpr int32_t kNoTimeIndex = -1;
constexpr int32_t kNoZone = -2;
constexpr int32_t kNoAdjustment = -3;
// Tested before the zone and the adjustment, although its number comes last.
constexpr int32_t kNullTime = -4;
// GetRepeat
constexpr int32_t kNoTime = -2;
constexpr int32_t kNoRepeat = -3;
constexpr int32_t kNoOffsetMemory = -4;

// An empty list yields null here, which ReadField turns into the query's own default, so the
// callers need no size check.
CSdpBandwidthField* FirstBandwidth(const CSdpDocument& d) {
  return EntryAt(d.BandwidthsUnlocked(), 0);
}
CSdpTimeField* FirstTime(const CSdpDocument& d) { return EntryAt(d.TimesUnlocked(), 0); }
} // namespace

const char* CSdpDecoder::GetBandwidthTypeName() {
  return ReadField(m_document, m_reads, static_cast<const char*>(nullptr), FirstBandwidth,
                   [](const CSdpBandwidthField& b) { return b.GetTypeName(); });
}

int32_t CSdpDecoder::GetBandwidthValue() {
  return ReadField(m_document, m_reads, int32_t{0}, FirstBandwidth,
                   [](const CSdpBandwidthField& b) { return b.GetValue(); });
}

int32_t CSdpDecoder::GetBandwidthType() {
  return ReadField(m_document, m_reads, int32_t{0}, FirstBandwidth,
                   [](const CSdpBandwidthField& b) { return b.GetType(); });
}

int32_t CSdpDecoder::GetBandwidthAt(uint32_t index, int32_t* value, int32_t* type,
                                    const char** typeName) {
  // The first lambda picks the entry and the second reads it. With two bandwidths, index 2 fails
  // EntryAt's 2 < 2 test, the field is null, and the caller gets -1 with its outputs untouched.
  return ReadField(
      m_document, m_reads, kNoDocument,
      [index](const CSdpDocument& d) { return EntryAt(d.BandwidthsUnlocked(), index); },
      [=](const CSdpBandwidthField& b) {
        if (value) *value = b.GetValue();
        if (type) *type = b.GetType();
        if (typeName) *typeName = b.GetTypeName();
        return kFound;
      });
}

// Reads the first time description only. The default is -1 because 0 is a legal time in a t= line.
int64_t CSdpDecoder::GetStartTime() {
  return ReadField(m_document, m_reads, int64_t{-1}, FirstTime,
                   [](const CSdpTimeField& t) { return t.GetStartTime(); });
}

int64_t CSdpDecoder::GetStopTime() {
  return ReadField(m_document, m_reads, int64_t{-1}, FirstTime,
                   [](const CSdpTimeField& t) { return t.GetStopTime(); });
}

int32_t CSdpDecoder::GetZoneAdjustment(uint32_t timeIndex, uint32_t zoneIndex,
                                       uint32_t adjustmentIndex, int64_t* time, int64_t* offset,
                                       int64_t* adjustedTime) {
  // Goes through ReadDocument rather than ReadField because each level of the lookup has its own
  // failure code. A missing document shares -1 with a time index out of range.
  return ReadDocument(m_document, m_reads, kNoTimeIndex, [=](const CSdpDocument& d) {
    const auto& times = d.TimesUnlocked();
    // The range is checked by hand because EntryAt would give null both for an index past the end
    // and for a null entry, and these two have different codes here.
    if (timeIndex >= times.size()) return kNoTimeIndex;
    const CSdpTimeField* t = times[timeIndex];
    if (!t) return kNullTime;
    const CSdpTimeZoneAdjustField* zone = EntryAt(t->GetZoneAdjusts(), zoneIndex);
    if (!zone) return kNoZone;
    const auto& adjustments = zone->GetAdjustments();
    // The adjustments are held by value, so there is no null entry to test for, and EntryAt, which
    // returns null on a miss, does not fit.
    if (adjustmentIndex >= adjustments.size()) return kNoAdjustment;
    const SdpZoneAdjustment& a = adjustments[adjustmentIndex];
    // Outputs are written only after every index has passed, so a failed call leaves the caller's
    // variables as they were.
    if (time) *time = a.time;
    if (offset) *offset = a.offset;
    if (adjustedTime) *adjustedTime = a.adjustedTime;
    return kFound;
  });
}

int32_t CSdpDecoder::GetRepeat(uint32_t timeIndex, uint32_t repeatIndex, uint32_t* offsetCount,
                               int64_t* activeDuration, int64_t* repeatInterval,
                               int64_t** offsets) {
  return ReadDocument(m_document, m_reads, kNoDocument, [=](const CSdpDocument& d) {
    // Unlike GetZoneAdjustment, this gives one code, -2, for both an index past the end and a null
    // entry.
    const CSdpTimeField* t = EntryAt(d.TimesUnlocked(), timeIndex);
    if (!t) return kNoTime;
    const CSdpRepeatField* repeat = EntryAt(t->GetRepeats(), repeatIndex);
    if (!repeat) return kNoRepeat;
    // Written before the array is allocated, so both values are valid even when the call ends in
    // kNoOffsetMemory.
    if (activeDuration) *activeDuration = repeat->GetActiveDuration();
    if (repeatInterval) *repeatInterval = repeat->GetRepeatInterval();
    const auto& list = repeat->GetOffsets();
    const size_t n = list.size();
    if (offsetCount) *offsetCount = static_cast<uint32_t>(n);
    // Without a place for the array nothing is allocated (it would leak).
    if (!offsets) return kFound;
    int64_t* array = nullptr;
    // Keeps the byte count from wrapping. With a 32-bit size_t the limit is 536870911 entries; one
    // more would multiply to 2^32, wrap to 0 and allocate far too little for the copy loop. Past
    // the limit the array stays null and the call reports kNoOffsetMemory.
    if (n <= std::numeric_limits<size_t>::max() / sizeof(int64_t)) {
      // The memory comes from the decoder's own allocation hook. The decoder keeps no pointer to
      // the array, so it passes to the caller.
      array = static_cast<int64_t*>(Alloc(n * sizeof(int64_t)));
    }
    *offsets = array;
    if (!array) {
      // Zero offsets need no storage: a null array of length 0 is a success.
      if (n == 0) return kFound;
      // The real count was stored above; it is reset so that it agrees with the null array.
      if (offsetCount) *offsetCount = 0;
      return kNoOffsetMemory;
    }
    // The caller gets a copy, so later changes to the repeat field do not reach it.
    for (size_t i = 0; i < n; ++i)
      array[i] = list[i];
    return kFound;
  });
}

uint32_t CSdpDecoder::GetMediaCount() {
  return ReadDocument(m_document, m_reads, uint32_t{0}, [](const CSdpDocument& d) {
    return static_cast<uint32_t>(d.MediaUnlocked().size());
  });
}

ISdpMediaInfo* CSdpDecoder::FindMediaByTrackId(int32_t id) {
  return ReadDocument(m_document, m_reads, static_cast<ISdpMediaInfo*>(nullptr),
                      [id](const CSdpDocument& d) {
                        // The document lock comes before each section's own lock; nothing takes
                        // them the other way round.
                        for (CSdpMediaDescriptor* media : d.MediaUnlocked()) {
                          // Null entries are skipped, and the first section in list order wins if
                          // two share an id.
                          if (media && media->GetTrackId() == id)
                            return static_cast<ISdpMediaInfo*>(media);
                        }
                        return static_cast<ISdpMediaInfo*>(nullptr);
                      });
}

// No reference is added here for the caller, and any lock is held only for the lookup, not while
// the returned section is used.
ISdpMediaInfo* CSdpDecoder::GetMediaAt(uint32_t index) {
  return ReadDocument(m_document, m_reads, static_cast<ISdpMediaInfo*>(nullptr),
                      [index](const CSdpDocument& d) -> ISdpMediaInfo* {
                        return EntryAt(d.MediaUnlocked(), index);
                      });
}

const char* CSdpDecoder::GetEmail(uint32_t index) {
  return ReadDocument(
      m_document, m_reads, static_cast<const char*>(nullptr),
      [index](const CSdpDocument& d) -> const char* { return EntryAt(d.EmailsUnlocked(), index); });
}

const char* CSdpDecoder::GetPhone(uint32_t index) {
  return ReadDocument(
      m_document, m_reads, static_cast<const char*>(nullptr),
      [index](const CSdpDocument& d) -> const char* { return EntryAt(d.PhonesUnlocked(), index); });
}

int32_t CSdpDecoder::GetAttributePair(uint32_t fieldIndex, uint32_t pairIndex, const char** name,
                                      const char** value) {
  return ReadField(
      m_document, m_reads, kNoDocument,
      [fieldIndex](const CSdpDocument& d) { return EntryAt(d.AttributesUnlocked(), fieldIndex); },
      [=](const CSdpAttributeLine& a) {
        const char* n = nullptr;
        const char* v = nullptr;
        // The pair is read into locals first, so name and value are left untouched when pairIndex
        // has no pair.
        if (a.GetPair(pairIndex, &n, &v) != kFound) return kNoDocument;
        if (name) *name = n;
        if (value) *value = v;
        return kFound;
      });
}

int32_t CSdpDecoder::GetAttributePairCount(uint32_t fieldIndex) {
  return ReadDocument(m_document, m_reads, int32_t{0}, [fieldIndex](const CSdpDocument& d) {
    const CSdpAttributeLine* a = EntryAt(d.AttributesUnlocked(), fieldIndex);
    // A document without that line gives -1, while no document at all gives 0, so a caller can
    // tell the two apart.
    return a ? a->GetPairCount() : int32_t{-1};
  });
}

const char* CSdpDecoder::FindAttributeValue(const char* name) {
  if (!name) return nullptr;
  return ReadDocument(m_document, m_reads, static_cast<const char*>(nullptr),
                      [name](const CSdpDocument& d) -> const char* {
                        // A false answer ends the search at once, so MayHaveAttribute must not
                        // return false for a name that some line holds. A true answer only means
                        // that the lines have to be searched.
                        if (!d.MayHaveAttribute(name)) return nullptr;
                        for (const CSdpAttributeLine* a : d.AttributesUnlocked()) {
                          if (!a) break;
                          // A matching pair without a value is no answer:
                          // the next line may hold one.
                          if (const char* v = a->FindValue(name)) return v;
                        }
                        // Null covers both a name that was not found and one that appears only
                        // without a value.
                        return nullptr;
                      });
}
