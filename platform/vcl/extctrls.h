#pragma once
// Window timers.
#include "platform/vcl/classes.h"

namespace vcl {

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;
  unsigned Interval() const { return m_interval; }
  // A different value restarts the timer; 0 stops it; the same value
  // leaves it running on. "Not enough timers available" when none is free.
  void SetInterval(unsigned ms);
  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool v);
  bool Running() const { return m_id != 0; }
  TNotifyEvent OnTimer;
  void SetProperty(const PropertyDesc& p, TForm& root) override;
  void Loaded() override;
  // Stops without forgetting the settings (the close path).
  void Stop();

 private:
  void Update();
  unsigned m_interval = 1000;
  bool m_enabled = true;
  bool m_loaded = false;
  int m_id = 0;
};

}  // namespace vcl
