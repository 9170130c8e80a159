/*
 * Stores the finished message before it calls the handler, so the handler can read it from the
 * reporter it receives.
 */
#include "xml/qmtzeqperrors.h"

#include "base/zeqcore.h"

void TQmtPErrors::Error(TQmtErrorMsg AMsg, std::u16string_view AName, int64_t ARow) {
  std::u16string text = u"Row " + zeq::FormatInt(ARow) + u": ";
  text += AMsg == xemUnknownAttribute ? u"Unknown Attribute \"" : u"Unknown Element \"";
  text += AName;
  text += u'"';
  FErrorText = std::move(text);
  if (FErrorEvent) FErrorEvent(*this);
}
