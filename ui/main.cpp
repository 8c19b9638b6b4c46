// makrofeld: the interactive macro processor's window.

// ui
#include "ui/FoAblak.h"
#include "ui/application.h"
#include "ui/startup.h"

int main(int argc, char* argv[]) {
  makro::MakroApplication application(argc, argv);
  makro::PrepareToolkit(application);
  makro::TfmMakroFeld window;
  makro::ShowCentred(window);
  return application.exec();
}
