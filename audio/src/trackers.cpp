// MODSTREAM1 and XMSTREAM1: the tracker streams are not built in this version
// of the library. Their objects can be created and killed; Initialize refuses
// with KX_ERR_INVALID_PARAMETER, so every other operation finds the stream not
// initialised.
#include "engine.h"

using namespace kx;

namespace {

// Every method here relies on State holding the generic state the record was created with.
template <class Record>
KORVAX1* ownerOf(Record* r) {
  return static_cast<StreamState*>(r->State)->owner;
}

template <class Record>
long notInitialized(Record* r) {
  return fail(ownerOf(r), KX_ERR_NOT_INITIALIZED);
}

// Frees both state and record but still reports KX_ERR_NOT_INITIALIZED, as no record can be
// initialised here; the owner is read first because the state is deleted.
template <class Record>
long killRecord(Record* r) {
  KORVAX1* owner = ownerOf(r);
  delete static_cast<StreamState*>(r->State);
  delete r;
  return fail(owner, KX_ERR_NOT_INITIALIZED);
}

}  // namespace

// Always refuses, so the state never becomes initialised and every later call fails.
long MODSTREAM1::Initialize() {
  return fail(ownerOf(this), KX_ERR_INVALID_PARAMETER);
}
long MODSTREAM1::Play() {
  return notInitialized(this);
}
long MODSTREAM1::Pause() {
  return notInitialized(this);
}
long MODSTREAM1::Kill() {
  return killRecord(this);
}
long MODSTREAM1::Erase() {
  return notInitialized(this);
}
long MODSTREAM1::RefreshDynamicUserInfo(unsigned long) {
  return notInitialized(this);
}
long MODSTREAM1::SetPrimaryDSBuffer(unsigned long) {
  return notInitialized(this);
}
long MODSTREAM1::SetVolume(float) {
  return notInitialized(this);
}
long MODSTREAM1::SetPanPower(float) {
  return notInitialized(this);
}
long MODSTREAM1::SeekPosSong(unsigned short) {
  return notInitialized(this);
}
long MODSTREAM1::SetNotifyList(st_KX_Notify*, long) {
  return notInitialized(this);
}

// Refuses like MODSTREAM1::Initialize.
long XMSTREAM1::Initialize() {
  return fail(ownerOf(this), KX_ERR_INVALID_PARAMETER);
}
long XMSTREAM1::Play() {
  return notInitialized(this);
}
long XMSTREAM1::Pause() {
  return notInitialized(this);
}
long XMSTREAM1::Kill() {
  return killRecord(this);
}
long XMSTREAM1::Erase() {
  return notInitialized(this);
}
long XMSTREAM1::RefreshDynamicUserInfo(unsigned long) {
  return notInitialized(this);
}
long XMSTREAM1::SetPrimaryDSBuffer(unsigned long) {
  return notInitialized(this);
}
long XMSTREAM1::SetVolume(float) {
  return notInitialized(this);
}
long XMSTREAM1::SeekPosSong(unsigned short) {
  return notInitialized(this);
}
long XMSTREAM1::SetNotifyList(st_KX_Notify*, long) {
  return notInitialized(this);
}
