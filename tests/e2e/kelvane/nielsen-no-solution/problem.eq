Variables {AB}
Terminals {ab}
Equation: AabB = BbaA
LinConstraint: [<= +1|A| -1|B|, +0]
LinConstraint: [>= +1|A| -1|B|, +0]
Nielsen(0)
