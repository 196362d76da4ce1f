#include "programwindows.h"

#include "IP/IP.h"
#include "Jilu/Jilu.h"
#include "ManiSite/ManiSite.h"
#include "about/about.h"
#include "mainFrm/mainFrm.h"
#include "updata/updata.h"
#include "whois/whois.h"

namespace marovia::forms {

void createSideWindows(const AppContext& context, TfrmMain* owner)
{
    frmManiSite = new TfrmManiSite(context, owner);
    frmJilu = new TfrmJilu(context, owner);
    frmWhois = new TfrmWhois(context, owner);
    frmIP = new TfrmIP(context, owner);
    frmAbout = new TfrmAbout(context, owner);
    frmUpdate = new TfrmUpdate(context, owner);
}

}  // namespace marovia::forms
