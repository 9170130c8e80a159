// VML shapes, shape types and groups (unit qmtZEQVML): the generated
// classes with their hand-written behaviour (vmlshapes.cpp).
#pragma once

#include <memory>
#include <string_view>

#include "schema/vml/vmlelements.gen.h"

namespace qmtZEQVML {

// The handle classes under their other names: TCT_VmlHandle is a v:h
// (TCT_H), TCT_VmlHandlesQmtList the handles of a v:handles
// (TEG_ShapeElements::FV_Handles, a TCT_HQmtList).
using TCT_VmlHandle = TCT_H;
using TCT_VmlHandlesQmtList = TCT_HQmtList;

// A new shape of the kind named by a VML local name ("rect", "shape" ...);
// null for any other name.
std::unique_ptr<TCT_ShapeStd> CreateShape(std::string_view ALocalName, qmtZEQDOCX::TQMTDocBase* AOwner);

}  // namespace qmtZEQVML
