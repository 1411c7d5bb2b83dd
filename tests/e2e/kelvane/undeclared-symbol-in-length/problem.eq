Variables {XY}
Terminals {ab}
Equation: XaY = YaX
LinConstraint: [<= +1|X| +2|Z|, +3]
SatGlucose(10)
