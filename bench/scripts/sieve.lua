local function work(n, rounds)
  local flags = {}
  local count, sum
  for r = 1, rounds do
    for i = 0, n do flags[i] = true end
    count, sum = 0, 0
    for i = 2, n do
      if flags[i] then
        count = count + 1
        sum = (sum + i) % 1000000
        local j = i * i
        while j <= n do
          flags[j] = false
          j = j + i
        end
      end
    end
  end
  return count * 1000000 + sum
end
print(work(100000, 1))
