Variables {AB}
Terminals {ab}
Equation: AabB = BbaA
LinConstraint: [> +1|A|, +40]
Nielsen(0)
