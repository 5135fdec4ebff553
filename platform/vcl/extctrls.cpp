/*
 * Ties a component to a timer of the installed backend. Stored properties only fill the fields;
 * Loaded permits the first start, and after that each setter that changes a value goes through
 * Update, which stops the old timer and starts a new one if the settings allow it.
 */
#include "platform/vcl/extctrls.h"

#include "platform/backend/backend.h"
#include "platform/vcl/forms.h"

namespace vcl {

TTimer::TTimer(TComponent* owner) : TComponent(owner) {}

TTimer::~TTimer() { Stop(); }

void TTimer::Stop() {
  if (m_id != 0 && backend::Installed()) backend::Current().StopTimer(m_id);
  m_id = 0;
}

void TTimer::Update() {
  Stop();
  // Assigning OnTimer does not come through here, so a timer that had no handler at this point
  // stays stopped until a setter changes something.
  if (!m_loaded || !m_enabled || m_interval == 0 || !OnTimer) return;
  int id = backend::Current().StartTimer(m_interval, [this] {
    // No cascade of boxes: ticks wait while an error box is open.
    if (Application && Application->ShowingError()) return;
    if (!OnTimer) return;
    if (Application) Application->Guard([this] { OnTimer(this); });
    else OnTimer(this);
  });
  // Throwing before m_id is set leaves Running false.
  if (id == 0) throw win::ETimerPoolEmpty();
  m_id = id;
}

void TTimer::SetInterval(unsigned ms) {
  if (ms == m_interval) return;
  m_interval = ms;
  Update();
}

void TTimer::SetEnabled(bool v) {
  if (v == m_enabled) return;
  m_enabled = v;
  Update();
}

void TTimer::Loaded() {
  m_loaded = true;
  Update();
}

void TTimer::SetProperty(const PropertyDesc& p, TForm& root) {
  if (p.name == "Interval") m_interval = unsigned(AsInt(p));
  else if (p.name == "Enabled") m_enabled = AsBool(p);
  else if (p.name == "OnTimer") root.BindEvent(OnTimer, p);
  else TComponent::SetProperty(p, root);
}

}  // namespace vcl
