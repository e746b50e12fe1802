#pragma once

// Texts of automatic layout in the language module.
namespace AutoLocText {
enum : int {
    ProgressTitle = 93060,
    ProgressText = 93061,
    SingleShotTitle = 93062,
    SingleShotText = 93063,
    ShotNumber = 93064,
    InaccessibleTitle = 93065,
    LaserDotTitle = 93066,
    IterateCheck = 93067,
    LaserDotCaption = 93068,
    OnTheDot = 93069,
    HeightA = 93070,
    HeightB = 93071,
    HeightC = 93072,
    StoreFloorTitle = 93073,
    StoreCeilingTitle = 93074,
    FloorDescription = 93075,
    CeilingDescription = 93076,
    PipeDescription = 93077,
    WallDescription = 93078,
    HeightCaption = 93079,
    // Texts the program already has.
    Turning = 15790,
    Store = 15051,
    Cancel = 23993,
    PointId = 15672,
    DescriptionCaption = 15076,
    TargetLine = 15869,
    DescriptionLine = 15698,
    FloorLayout = 15586,
    CeilingLayout = 15587,
    WallLayout = 15585,
    PipeLayout = 15653,
    StorePipeTitle = 15685,
    StoreWallTitle = 15693,
    PipeStartLine = 15688,
    PipeEndLine = 15689,
    // A pipe's figure: the segment from one point to the next, or its one point.
    FigureSegment = 15654,
    FigureNode = 15655,
};
} // namespace AutoLocText
