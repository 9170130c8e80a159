// Test doubles for the style sheet and numbering interfaces the property
// lists read their fallbacks through.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/zeqchp.h"
#include "base/zeqcore.h"
#include "model/zeqpap.h"
#include "model/zeqtap.h"

// A property list that is null means the style has no properties of that kind. BasedOn is a plain
// pointer that owns nothing, so tests can link styles freely, even in a ring.
struct FakeStyle : zeq::IPropStyle {
  std::u16string Id, Name;
  FakeStyle* BasedOn = nullptr;
  // Counts the calls of StyleUse, so a test can see that setting a style on a list reported its
  // use.
  int Uses = 0;
  std::unique_ptr<TZEQCHPX> CHPX;
  std::unique_ptr<TZEQPAPX> PAPX;
  std::unique_ptr<TZEQTAPX> TAPX;

  std::u16string_view StyleId() const override { return Id; }
  std::u16string_view StyleName() const override { return Name; }
  zeq::IPropStyle* StyleBasedOn() const override { return BasedOn; }
  void StyleUse() override { ++Uses; }
  TZEQCHPX* StyleCHPX() const override { return CHPX.get(); }
  TZEQPAPX* StylePAPX() const override { return PAPX.get(); }
  TZEQTAPX* StyleTAPX() const override { return TAPX.get(); }
};

struct FakeSheet : zeq::IPropStyleSheet {
  // The three masters stand before Styles because the styles' lists are built on their addresses.
  // Members are destroyed in reverse order, so the lists go first.
  TZEQCHP CHP;
  TZEQPAP PAP;
  TZEQTAP TAP;
  std::vector<std::unique_ptr<FakeStyle>> Styles;
  int Added = 0;

  FakeStyle* Char(std::u16string AId, std::u16string AName = {}) {
    FakeStyle* s = Make(std::move(AId), std::move(AName));
    s->CHPX = std::make_unique<TZEQCHPX>(&CHP);
    return s;
  }
  // A paragraph style gets a character list too, unlike a table style, which has just its table
  // list.
  FakeStyle* Para(std::u16string AId, std::u16string AName = {}) {
    FakeStyle* s = Make(std::move(AId), std::move(AName));
    s->PAPX = std::make_unique<TZEQPAPX>(&PAP);
    s->CHPX = std::make_unique<TZEQCHPX>(&CHP);
    return s;
  }
  FakeStyle* Table(std::u16string AId, std::u16string AName = {}) {
    FakeStyle* s = Make(std::move(AId), std::move(AName));
    s->TAPX = std::make_unique<TZEQTAPX>(&TAP);
    return s;
  }

  zeq::IPropStyle* FindStyle(std::u16string_view AId) const override {
    for (const auto& s : Styles)
      if (zeq::SameTextAscii(s->Id, AId)) return s.get();
    return nullptr;
  }
  // Returns a style already present under that id without changing it. Otherwise Added goes up and
  // the new style takes only id, name and character properties. Its based-on link and its other
  // lists stay null.
  zeq::IPropStyle* AddStyleIfNotHas(zeq::IPropStyle* AStyle, zeq::IPropStyleSheet*) override {
    if (zeq::IPropStyle* s = FindStyle(AStyle->StyleId())) return s;
    ++Added;
    FakeStyle* s = Make(std::u16string(AStyle->StyleId()), std::u16string(AStyle->StyleName()));
    if (AStyle->StyleCHPX()) {
      s->CHPX = std::make_unique<TZEQCHPX>(&CHP);
      s->CHPX->Assign(AStyle->StyleCHPX());
    }
    return s;
  }
  zeq::IPropStyle* FindTableStyle(std::u16string_view AId) const override {
    zeq::IPropStyle* s = FindStyle(AId);
    // A style that has the id but no table properties counts as not found.
    return s && s->StyleTAPX() ? s : nullptr;
  }

 private:
  FakeStyle* Make(std::u16string AId, std::u16string AName) {
    // Each style has its own allocation, so pointers handed out earlier stay valid when the vector
    // grows.
    Styles.push_back(std::make_unique<FakeStyle>());
    FakeStyle* s = Styles.back().get();
    s->Id = std::move(AId);
    // The fallback reads s->Id because AId has already been moved from.
    s->Name = AName.empty() ? s->Id : std::move(AName);
    return s;
  }
};

struct FakeNumbering : zeq::IPropNumbering {
  int32_t Id = 0;
  TZEQPAP PAP;
  // Must follow PAP, whose address it takes when it is built.
  TZEQPAPX PAPX{&PAP};
  int32_t NumberingId() const override { return Id; }
  TZEQPAPX* NumberingPAPX() const override { return const_cast<TZEQPAPX*>(&PAPX); }
};

// An owned value that counts live instances, to show what a list frees.
struct CountedValue final : TZEQDocPropOwnedObj {
  // Shared by the instances and changed in constructor and destructor, so it drops back once a
  // list has freed its values.
  static inline int Live = 0;
  int Value = 0;
  CountedValue() { ++Live; }
  ~CountedValue() override { --Live; }
  std::unique_ptr<TZEQDocPropOwnedObj> CreateEmpty() const override { return std::make_unique<CountedValue>(); }
  void Assign(const TZEQDocPropOwnedObj& ASource) override {
    // A source of another kind leaves the value as it was.
    if (auto* c = dynamic_cast<const CountedValue*>(&ASource)) Value = c->Value;
  }
  bool Equal(const TZEQDocPropOwnedObj& AOther) const override {
    auto* c = dynamic_cast<const CountedValue*>(&AOther);
    return c && c->Value == Value;
  }
};
