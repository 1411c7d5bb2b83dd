Variables {XY}
Terminals {ab}
Equation: XaY = YaX
Equation: Xb = bX
LinConstraint: [>= +1|X| +1|Y|, +2]
Auto(0)
