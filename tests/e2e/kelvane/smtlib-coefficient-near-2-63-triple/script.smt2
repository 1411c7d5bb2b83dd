; z3: unsat, cvc5: unsat
(declare-const x0 String)(declare-fun x1 () String)(assert (and (= (str.++ x1 x1 x1) x0) (= (+ (str.len x1) (* (str.len x0) (- 9223372036854775807))) (- 16))))(check-sat)
