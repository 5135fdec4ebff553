// The saver window's way to the screen: its surface lives in memory the X
// server reads and is put from there (no copy into a Qt backing store);
// where the server cannot read our memory, Qt paints it as any widget.
#include "platform/backend/qt/saver_window.h"
#include "platform/backend/qt/x11_app.h"
#include "platform/vcl/forms.h"

namespace backend::qt {

std::unique_ptr<win::Bitmap> SaverWindow::MakeSurface(int w, int h) {
  if (!m_shm_tried) {
    m_shm_tried = true;
    if (xcb_connection_t* c = AppConnection()) m_shm = ShmPresenter::Open(c, xcb_window_t(m_view->winId()));
  }
  std::unique_ptr<win::Bitmap> surface = m_shm ? m_shm->MakeSurface(w, h) : nullptr;
  SetDirect(surface != nullptr);
  return surface;
}

bool SaverWindow::Direct() {
  if (!m_direct) return false;
  if (m_shm->Presents(m_form.Surface())) return true;
  // The server refused us or the form keeps a surface of its own: Qt
  // paints the whole window from now on.
  SetDirect(false);
  m_view->update();
  return false;
}

void SaverWindow::SetDirect(bool direct) {
  if (m_direct == direct) return;
  m_direct = direct;
  m_view->setAttribute(Qt::WA_PaintOnScreen, direct);
}

void SaverWindow::BeginTick() {
  if (m_shm) m_shm->WaitIdle();
}

void SaverWindow::Flush() {
  if (m_shm && m_shm->Pending() && Direct()) m_shm->Flush();
}

}  // namespace backend::qt
