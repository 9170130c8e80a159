// Border styles (WordprocessingML ST_Border): the element classes read a
// border's val attribute into it and the document model stores its borders'
// style in it. Stored in 8 bits; ordinals 0 to 190 in this order.
#pragma once

#include <cstdint>
#include <string_view>

enum TST_Border : uint8_t {
  stbNil, stbNone, stbSingle, stbThick, stbDouble, stbDotted, stbDashed,
  stbDotDash, stbDotDotDash, stbTriple, stbThinThickSmallGap,
  stbThickThinSmallGap, stbThinThickThinSmallGap, stbThinThickMediumGap,
  stbThickThinMediumGap, stbThinThickThinMediumGap, stbThinThickLargeGap,
  stbThickThinLargeGap, stbThinThickThinLargeGap, stbWave, stbDoubleWave,
  stbDashSmallGap, stbDashDotStroked, stbThreeDEmboss, stbThreeDEngrave,
  stbOutset, stbInset, stbApples, stbArchedScallops, stbBabyPacifier,
  stbBabyRattle, stbBalloons3Colors, stbBalloonsHotAir, stbBasicBlackDashes,
  stbBasicBlackDots, stbBasicBlackSquares, stbBasicThinLines,
  stbBasicWhiteDashes, stbBasicWhiteDots, stbBasicWhiteSquares,
  stbBasicWideInline, stbBasicWideMidline, stbBasicWideOutline, stbBats,
  stbBirds, stbBirdsFlight, stbCabins, stbCakeSlice, stbCandyCorn,
  stbCelticKnotwork, stbCertificateBanner, stbChainLink, stbChampagneBottle,
  stbCheckedBarBlack, stbCheckedBarColor, stbCheckered, stbChristmasTree,
  stbCirclesLines, stbCirclesRectangles, stbClassicalWave, stbClocks,
  stbCompass, stbConfetti, stbConfettiGrays, stbConfettiOutline,
  stbConfettiStreamers, stbConfettiWhite, stbCornerTriangles,
  stbCouponCutoutDashes, stbCouponCutoutDots, stbCrazyMaze,
  stbCreaturesButterfly, stbCreaturesFish, stbCreaturesInsects,
  stbCreaturesLadyBug, stbCrossStitch, stbCup, stbDecoArch, stbDecoArchColor,
  stbDecoBlocks, stbDiamondsGray, stbDoubleD, stbDoubleDiamonds, stbEarth1,
  stbEarth2, stbEclipsingSquares1, stbEclipsingSquares2, stbEggsBlack, stbFans,
  stbFilm, stbFirecrackers, stbFlowersBlockPrint, stbFlowersDaisies,
  stbFlowersModern1, stbFlowersModern2, stbFlowersPansy, stbFlowersRedRose,
  stbFlowersRoses, stbFlowersTeacup, stbFlowersTiny, stbGems,
  stbGingerbreadMan, stbGradient, stbHandmade1, stbHandmade2, stbHeartBalloon,
  stbHeartGray, stbHearts, stbHeebieJeebies, stbHolly, stbHouseFunky,
  stbHypnotic, stbIceCreamCones, stbLightBulb, stbLightning1, stbLightning2,
  stbMapPins, stbMapleLeaf, stbMapleMuffins, stbMarquee, stbMarqueeToothed,
  stbMoons, stbMosaic, stbMusicNotes, stbNorthwest, stbOvals, stbPackages,
  stbPalmsBlack, stbPalmsColor, stbPaperClips, stbPapyrus, stbPartyFavor,
  stbPartyGlass, stbPencils, stbPeople, stbPeopleWaving, stbPeopleHats,
  stbPoinsettias, stbPostageStamp, stbPumpkin1, stbPushPinNote2,
  stbPushPinNote1, stbPyramids, stbPyramidsAbove, stbQuadrants, stbRings,
  stbSafari, stbSawtooth, stbSawtoothGray, stbScaredCat, stbSeattle,
  stbShadowedSquares, stbSharksTeeth, stbShorebirdTracks, stbSkyrocket,
  stbSnowflakeFancy, stbSnowflakes, stbSombrero, stbSouthwest, stbStars,
  stbStarsTop, stbStars3d, stbStarsBlack, stbStarsShadowed, stbSun,
  stbSwirligig, stbTornPaper, stbTornPaperBlack, stbTrees, stbTriangleParty,
  stbTriangles, stbTribal1, stbTribal2, stbTribal3, stbTribal4, stbTribal5,
  stbTribal6, stbTwistedLines1, stbTwistedLines2, stbVine, stbWaveline,
  stbWeavingAngles, stbWeavingBraid, stbWeavingRibbon, stbWeavingStrips,
  stbWhiteFlowers, stbWoodwork, stbXIllusions, stbZanyTriangles, stbZigZag,
  stbZigZagStitch
};

inline constexpr int TST_BorderCount = 191;

// The schema value of a style ("nil", "thinThickSmallGap", ...).
std::u16string_view TST_BorderValue(TST_Border AValue);
// The style of a schema value (case-sensitive); stbNil when it names none.
TST_Border TST_BorderFromValue(std::u16string_view AValue);
// Display name: the enumerator without "stb" ("Nil", "Single", ...).
std::u16string_view TST_BorderDisplayName(TST_Border AValue);
