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
// The locked read, a call of its own that takes f by value (see
// ReadLocked).
template <class R, class F>
[[gnu::noinline, gnu::cold]] R ReadDocumentLocked(CSdpDocument* doc, F f) {
  SdpLockGuard guard(doc->GetLock());
  return f(static_cast<const CSdpDocument&>(*doc));
}

template <class R, class F> R ReadDocument(CSdpDocument* doc, SdpReads reads, R fallback, F&& f) {
  if (!doc) return fallback;
  if (reads == SdpReads::kUnlocked) return f(static_cast<const CSdpDocument&>(*doc));
  return ReadDocumentLocked<R>(doc, f);
}

// The locked read of ReadField, a call of its own that takes its arguments
// by value (see ReadLocked).
template <class R, class Get, class F>
[[gnu::noinline, gnu::cold]] R ReadFieldLocked(CSdpDocument* doc, R fallback, Get get, F f) {
  SdpLockGuard guard(doc->GetLock());
  const auto* field = get(*doc);
  return field ? f(*field) : fallback;
}

// f(field) for the field that get(document) yields, read as ReadDocument
// reads; fallback when there is no document or no such field. The unlocked
// read is spelt out rather than passed to ReadDocument as a lambda: the
// compiler laid out that lambda's references on the stack before it knew
// which way the read went, half the instructions of a query such as
// GetOriginUserName.
template <class R, class Get, class F>
R ReadField(CSdpDocument* doc, SdpReads reads, R fallback, Get&& get, F&& f) {
  if (!doc) return fallback;
  if (reads == SdpReads::kUnlocked) {
    const auto* field = get(static_cast<const CSdpDocument&>(*doc));
    return field ? f(*field) : fallback;
  }
  return ReadFieldLocked(doc, fallback, get, f);
}

// The entry at index of a list, or null.
template <class List> typename List::value_type EntryAt(const List& list, uint32_t index) {
  return index < list.size() ? list[index] : nullptr;
}

} // namespace px
