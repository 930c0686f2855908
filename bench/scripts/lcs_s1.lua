local function work(n, rounds)
  local total, seed = 0, 7
  local t = {}
  for i = 0, n do t[i] = {} end
  for round = 1, rounds do
    local ta, tb = {}, {}
    for i = 1, n do
      seed = (seed * 1103 + 12345) % 65536
      ta[i] = string.char(97 + (seed // 256) % 4)
      seed = (seed * 1103 + 12345) % 65536
      tb[i] = string.char(97 + (seed // 256) % 4)
    end
    local a, b = table.concat(ta), table.concat(tb)
    for j = 0, n do t[0][j] = 0 end
    for i = 1, n do
      local ti, tp = t[i], t[i - 1]
      ti[0] = 0
      local ai = string.sub(a, i, i)
      for j = 1, n do
        if ai == string.sub(b, j, j) then
          ti[j] = tp[j - 1] + 1
        elseif tp[j] >= ti[j - 1] then
          ti[j] = tp[j]
        else
          ti[j] = ti[j - 1]
        end
      end
    end
    total = total + t[n][n]
  end
  return total
end
print(work(300, 10))
