#pragma once
// The speed-only configuration dialog of the two sprite programs.
#include <string>

#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"

namespace frame {

struct Program;

using vcl::TObject;

class Tconfig : public vcl::TForm {
 public:
  // The key prefix and the title label come from the program's row.
  Tconfig(vcl::TComponent* owner, const Program& program);

  vcl::TPanel* Panel1 = nullptr;
  vcl::TLabel* Title = nullptr;
  vcl::TLabel* Label3 = nullptr;
  vcl::TLabel* Label1 = nullptr;
  vcl::TScrollBar* speedscroll = nullptr;
  vcl::TLabel* Label2 = nullptr;
  vcl::TBitBtn* OKButton = nullptr;

  void FormActivate(TObject* sender);
  void speedscrollChange(TObject* sender);

 private:
  std::string m_prefix;
};

}  // namespace frame
