Variables {XYZ}
Terminals {a}
Equation: XYZ = aaa
LinConstraint: [> +1|X| +1|Y| +1|Z|, +2]
SatGlucose(3)
