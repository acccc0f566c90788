// Stand-in bodies for view operations whose areas have not landed yet, so that
// the view links and runs meanwhile. Each area deletes its own lines here in
// the same commit that adds the real bodies (a duplicate is a link error, not
// a silent fallback).
#include <cstdlib>
#include <cstring>

#include "engine/base/URLUtil.h"
#include "engine/elements/Elements.h"
#include "engine/view/wxHtml.h"


// ---- frames, forms, tables, WSML
