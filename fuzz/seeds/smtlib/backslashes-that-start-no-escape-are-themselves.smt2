(declare-fun x () String)
(assert (= x "\u41\u{}\u{41\u{4g}\"))
(check-sat)
(get-value ((str.len x)))
