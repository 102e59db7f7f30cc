// How the decoder's queries read the document: through its unlocked
// accessors, with the document's lock held for the whole read when the
// document can change (an encoder's), and the query's default when there is
// no document or no such field. Private to the decoder's sources.
#pragma once

#include "frame/sdp_lock.h"
#include "parse/sdp_document.h"

namespace px {

// f(document), under the document's lock when reads asks for it; fallback
// without a document.
// The unlocked read calls f itself, so that a decoder's query inlines it
// whole; only the locked one wraps it for ReadLocked.
template <class R, class F> R ReadDocument(CSdpDocument* doc, SdpReads reads, R fallback, F&& f) {
  if (!doc) return fallback;
  const CSdpDocument& d = *doc;
  if (reads == SdpReads::kUnlocked) return f(d);
  return ReadLocked(doc->GetLock(), [&f, &d]() -> R { return f(d); });
}

// f(field) for the field that get(document) yields, read as ReadDocument
// reads; fallback when there is no document or no such field.
template <class R, class Get, class F>
R ReadField(CSdpDocument* doc, SdpReads reads, R fallback, Get&& get, F&& f) {
  return ReadDocument(doc, reads, fallback, [&](const CSdpDocument& d) {
    const auto* field = get(d);
    return field ? f(*field) : fallback;
  });
}

// The entry at index of a list, or null.
template <class List> typename List::value_type EntryAt(const List& list, uint32_t index) {
  return index < list.size() ? list[index] : nullptr;
}

} // namespace px
