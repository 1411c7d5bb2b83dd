Variables {XY}
Terminals {ab}
Equation: XabY = YbaX
LinConstraint: [>= +1|X|, +5]
LinConstraint: [>= +1|Y|, +5]
Nielsen(2)
