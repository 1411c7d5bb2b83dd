Variables {XYZ}
Terminals {ab}
Equation: aX = ab
Equation: X = Y
LinConstraint: [ <= +1|X| -1|Z| , +3 ]
SatGlucose(5)
